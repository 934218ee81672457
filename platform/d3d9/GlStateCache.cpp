/*
 * Filters OpenGL settings: a setter hands its value to Known::Take, which records it and returns
 * true when it differs from the last one, and only then does the driver call go out. Since the
 * record is taken as the truth, OpenGL state held here must change through this class. Where
 * OpenGL alters state by itself, TextureDeleted, BufferDeleted, DrewWithArrays and
 * ForgetMaterialDiffuse correct the record or mark it unknown. Some calls act on what is bound, so
 * BindTexture comes before TextureFilters and BindBuffer before Pointer.
 */
#include "platform/d3d9/GlStateCache.h"

#include <new>

namespace {

// Indexed by Cap, so the order must follow the enumerators before kLight0. A Cap added there
// without a name here would leave a 0 entry at the end.
constexpr GLenum kCapNames[GlStateCache::kLight0] = {GL_CULL_FACE, GL_DEPTH_TEST, GL_DEPTH_CLAMP,    GL_STENCIL_TEST,
                                                     GL_BLEND,     GL_LIGHTING,   GL_COLOR_MATERIAL, GL_TEXTURE_2D};
constexpr GLenum kArrayNames[GlStateCache::kArrayCount] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
                                                           GL_TEXTURE_COORD_ARRAY};
// A name's position here is also its index in texEnv.
constexpr GLenum kTexEnvNames[6] = {GL_COMBINE_RGB,   GL_SOURCE0_RGB,   GL_SOURCE1_RGB,
                                    GL_COMBINE_ALPHA, GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA};
// Diffuse must stay first, because ForgetMaterialDiffuse clears materials[0].
constexpr GLenum kMaterialNames[4] = {GL_DIFFUSE, GL_AMBIENT, GL_EMISSION, GL_SPECULAR};

}  // namespace

void GlStateCache::Enable(Cap cap, bool on) {
  if (!caps[cap].Take(on)) return;
  // Lights have no table entry, their names being consecutive. kLight0 is 8, so a cap of 10 gives
  // GL_LIGHT0 + 2.
  GLenum name = cap >= kLight0 ? GL_LIGHT0 + (cap - kLight0) : kCapNames[cap];
  if (on) {
    call(glEnable, name);
  } else {
    call(glDisable, name);
  }
}

void GlStateCache::CullFace(GLenum face) {
  if (cullFace.Take(face)) call(glCullFace, face);
}

void GlStateCache::PolygonMode(GLenum mode) {
  if (polygonMode.Take(mode)) call(glPolygonMode, GL_FRONT_AND_BACK, mode);
}

void GlStateCache::DepthFunc(GLenum function) {
  if (depthFunc.Take(function)) call(glDepthFunc, function);
}

void GlStateCache::DepthMask(bool write) {
  if (depthMask.Take(write)) call(glDepthMask, write ? GL_TRUE : GL_FALSE);
}

void GlStateCache::StencilFunc(GLenum function, GLint reference, GLuint mask) {
  // The reference is stored unsigned so that all three fit one array. The conversion keeps
  // different references different (-1 becomes 0xFFFFFFFF), and OpenGL still gets the signed one.
  if (stencilFunc.Take({function, static_cast<GLuint>(reference), mask})) {
    call(glStencilFunc, function, reference, mask);
  }
}

void GlStateCache::StencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
  if (stencilOp.Take({fail, depthFail, pass})) call(glStencilOp, fail, depthFail, pass);
}

void GlStateCache::StencilMask(GLuint mask) {
  if (stencilMask.Take(mask)) call(glStencilMask, mask);
}

void GlStateCache::BlendFunc(GLenum source, GLenum destination) {
  if (blendFunc.Take({source, destination})) call(glBlendFunc, source, destination);
}

void GlStateCache::ColorMask(bool red, bool green, bool blue, bool alpha) {
  if (colorMask.Take({red, green, blue, alpha})) call(glColorMask, red, green, blue, alpha);
}

void GlStateCache::ClearColor(const GlColor& color) {
  if (clearColor.Take(color)) call(glClearColor, color[0], color[1], color[2], color[3]);
}

void GlStateCache::ClearDepth(GLclampd depth) {
  if (clearDepth.Take(depth)) call(glClearDepth, depth);
}

void GlStateCache::ClearStencil(GLint stencil) {
  if (clearStencil.Take(stencil)) call(glClearStencil, stencil);
}

void GlStateCache::Viewport(GLsizei width, GLsizei height) {
  // The origin is always 0, 0, so the size alone decides whether the viewport changed.
  if (viewport.Take({width, height})) call(glViewport, 0, 0, width, height);
}

void GlStateCache::BindFramebuffer(GLenum target, GLuint framebuffer) {
  bool draw = target != GL_READ_FRAMEBUFFER;
  bool read = target != GL_DRAW_FRAMEBUFFER;
  // An unknown binding counts as a change. If draw holds 3 and read holds 0, GL_FRAMEBUFFER with 3
  // changes only the read side, and GL_READ_FRAMEBUFFER is sent.
  bool drawChanges = draw && !(drawFramebuffer.known && drawFramebuffer.value == framebuffer);
  bool readChanges = read && !(readFramebuffer.known && readFramebuffer.value == framebuffer);
  if (!drawChanges && !readChanges) return;
  // Both at once where both change, else only the one that does.
  GLenum sent = drawChanges && readChanges ? GL_FRAMEBUFFER : drawChanges ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER;
  if (drawChanges) drawFramebuffer.Take(framebuffer);
  if (readChanges) readFramebuffer.Take(framebuffer);
  call(gl.BindFramebuffer, sent, framebuffer);
}

void GlStateCache::BindTexture(GLuint name) {
  if (texture.Take(name)) call(glBindTexture, GL_TEXTURE_2D, name);
}

void GlStateCache::TextureFilters(GLuint name, GLint minFilter, GLint magFilter) {
  // Filters belong to the texture object and survive rebinding, so they are kept per name. The
  // calls below reach whichever texture is bound, so that must be the one named here.
  auto found = textureFilters.find(name);
  if (found == textureFilters.end()) {
    try {
      // 0 is no OpenGL filter, so a new entry differs from both requested values and both go out;
      // no known flag is needed.
      found = textureFilters.emplace(name, Filters{0, 0}).first;
    } catch (const std::bad_alloc&) {
      // Not remembered, the filters go out at every draw: they are still the ones asked for.
      call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
      call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
      return;
    }
  }
  if (found->second.minFilter != minFilter) call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  if (found->second.magFilter != magFilter) call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  found->second = {minFilter, magFilter};
}

void GlStateCache::TextureDeleted(GLuint name) {
  // A later texture with the same name starts with OpenGL's default filters, so the old entry must
  // not suppress its first setting.
  textureFilters.erase(name);
  // OpenGL unbinds a deleted texture; a new one may get its name.
  if (texture.known && texture.value == name) texture.value = 0;
}

void GlStateCache::TexEnv(GLenum name, GLint value) {
  // A name outside the table falls through the loop: nothing is recorded and nothing is sent.
  for (int i = 0; i < 6; ++i) {
    if (kTexEnvNames[i] != name) continue;
    if (texEnv[i].Take(value)) call(glTexEnvi, GL_TEXTURE_ENV, name, value);
    return;
  }
}

void GlStateCache::LoadMatrix(GLenum mode, const D3DMATRIX& matrix) {
  Bytes16 next;
  // Direct3D stores rows for row vectors and OpenGL columns for column vectors, so the 16 floats
  // have the same layout and need no transpose. The translation _41, _42, _43 lands in m[12] to
  // m[14], where OpenGL expects it.
  std::memcpy(next.m, &matrix._11, sizeof next.m);
  // Any mode but GL_PROJECTION is compared with the modelview. The matrix is checked before the
  // mode, so an unchanged matrix causes no mode switch; after this method the current matrix mode
  // may still be the other one.
  if (!(mode == GL_PROJECTION ? projection : modelView).Take(next)) return;
  if (matrixMode.Take(mode)) call(glMatrixMode, mode);
  call(glLoadMatrixf, next.m);
}

void GlStateCache::LightModelAmbient(const GlColor& color) {
  if (lightModelAmbient.Take(color)) call(glLightModelfv, GL_LIGHT_MODEL_AMBIENT, color.data());
}

void GlStateCache::ColorControl(GLint control) {
  if (colorControl.Take(control)) call(glLightModeli, GL_LIGHT_MODEL_COLOR_CONTROL, control);
}

void GlStateCache::Material(GLenum name, const GlColor& color) {
  for (int i = 0; i < 4; ++i) {
    if (kMaterialNames[i] != name) continue;
    if (materials[i].Take(color)) call(glMaterialfv, GL_FRONT_AND_BACK, name, color.data());
    return;
  }
}

void GlStateCache::Shininess(GLfloat value) {
  if (shininess.Take(value)) call(glMaterialf, GL_FRONT_AND_BACK, GL_SHININESS, value);
}

bool GlStateCache::LightChanged(unsigned index, const D3DLIGHT9& light, const D3DMATRIX& view) {
  // The light is recorded before the caller has sent it, so a true result that is not acted on is
  // lost: the same light and view then give false. The index must be below 8.
  return lights[index].Take({light, view});
}

void GlStateCache::EnableArray(Array array, bool on) {
  if (!arrays[array].Take(on)) return;
  if (on) {
    call(glEnableClientState, kArrayNames[array]);
  } else {
    call(glDisableClientState, kArrayNames[array]);
  }
}

void GlStateCache::BindBuffer(GLenum target, GLuint buffer) {
  if ((target == GL_ARRAY_BUFFER ? arrayBuffer : elementBuffer).Take(buffer)) call(gl.BindBuffer, target, buffer);
}

void GlStateCache::BufferDeleted(GLuint buffer) {
  // OpenGL resets every binding of a deleted buffer to 0, the arrays' too.
  if (arrayBuffer.known && arrayBuffer.value == buffer) arrayBuffer.value = 0;
  if (elementBuffer.known && elementBuffer.value == buffer) elementBuffer.value = 0;
  for (auto& pointer : pointers) {
    // The pointer becomes unknown instead of being edited, so the next Pointer goes out even if a
    // new buffer gets the same name and the same layout.
    if (pointer.known && pointer.value.buffer == buffer) pointer.known = false;
  }
}

void GlStateCache::Pointer(Array array, GLint size, GLenum type, GLsizei stride, const void* pointer) {
  // OpenGL ties a pointer to the buffer bound to GL_ARRAY_BUFFER at the time of the call. The
  // buffer is therefore part of the comparison: offset 0 in buffer 5 and offset 0 in buffer 6 are
  // different pointers.
  if (!pointers[array].Take({arrayBuffer.value, size, type, stride, pointer})) return;
  switch (array) {
    case kVertexArray:
      call(glVertexPointer, size, type, stride, pointer);
      break;
    case kNormalArray:
      // glNormalPointer takes no size, as normals have three components; the size given still
      // takes part in the comparison.
      call(glNormalPointer, type, stride, pointer);
      break;
    case kColorArray:
      call(glColorPointer, size, type, stride, pointer);
      break;
    default:
      call(glTexCoordPointer, size, type, stride, pointer);
      break;
  }
}

void GlStateCache::CurrentNormal(GLfloat x, GLfloat y, GLfloat z) {
  if (currentNormal.Take({x, y, z})) call(glNormal3f, x, y, z);
}

void GlStateCache::CurrentColor(const GlColor& color) {
  if (currentColor.Take(color)) call(glColor4f, color[0], color[1], color[2], color[3]);
}

void GlStateCache::CurrentTexCoord(const GlColor& coordinate) {
  if (currentTexCoord.Take(coordinate)) {
    call(glTexCoord4f, coordinate[0], coordinate[1], coordinate[2], coordinate[3]);
  }
}

void GlStateCache::DrewWithArrays() {
  // Must run after the draw and before its arrays are switched, since the enabled flags tell which
  // attributes were read from arrays. An array never set has the value false and leaves its
  // current value known. Positions have no remembered current value, so kVertexArray is not looked
  // at.
  if (arrays[kNormalArray].value) currentNormal.known = false;
  if (arrays[kColorArray].value) currentColor.known = false;
  if (arrays[kTexCoordArray].value) currentTexCoord.known = false;
}
