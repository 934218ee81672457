// Turning the Direct3D state block into OpenGL state, and the draws.
#include <algorithm>

#include "platform/d3d9/GlRenderer.h"

namespace {

// Direct3D puts pixel centres on integer coordinates and fills a pixel whose centre lies
// on a top or left edge. Moving everything by half a pixel, less a tiny amount, gives
// the same coverage under OpenGL's centres at half-integers.
constexpr float kPixelShift = 0.5f - 1.0f / 256.0f;

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX out;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][column];
      out.m[row][column] = sum;
    }
  }
  return out;
}

GLenum CompareFunction(DWORD value) {
  switch (value) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

GLenum StencilOperation(DWORD value) {
  switch (value) {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:  // Direct3D's INCR and DECR wrap around
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

GLenum BlendFactor(DWORD value) {
  switch (value) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    default:
      return GL_ONE;
  }
}

GLint TextureArgument(DWORD argument) {
  // At stage 0 the current colour is the diffuse colour.
  return (argument & D3DTA_SELECTMASK) == D3DTA_TEXTURE ? GL_TEXTURE : GL_PRIMARY_COLOR;
}

// One texture-stage operation as OpenGL's combiner: (mode, first source, second source).
void SetCombiner(GlCalls& call, DWORD op, DWORD arg1, DWORD arg2, GLenum modeName, GLenum source0Name,
                 GLenum source1Name) {
  switch (op) {
    case D3DTOP_SELECTARG1:
      call(glTexEnvi, GL_TEXTURE_ENV, modeName, GL_REPLACE);
      call(glTexEnvi, GL_TEXTURE_ENV, source0Name, TextureArgument(arg1));
      break;
    case D3DTOP_SELECTARG2:
      call(glTexEnvi, GL_TEXTURE_ENV, modeName, GL_REPLACE);
      call(glTexEnvi, GL_TEXTURE_ENV, source0Name, TextureArgument(arg2));
      break;
    case D3DTOP_MODULATE:
      call(glTexEnvi, GL_TEXTURE_ENV, modeName, GL_MODULATE);
      call(glTexEnvi, GL_TEXTURE_ENV, source0Name, TextureArgument(arg1));
      call(glTexEnvi, GL_TEXTURE_ENV, source1Name, TextureArgument(arg2));
      break;
    default:  // DISABLE and anything this layer does not combine: the diffuse value passes
      call(glTexEnvi, GL_TEXTURE_ENV, modeName, GL_REPLACE);
      call(glTexEnvi, GL_TEXTURE_ENV, source0Name, GL_PRIMARY_COLOR);
      break;
  }
}

void ColorValue(const D3DCOLORVALUE& color, GLfloat out[4]) {
  out[0] = color.r;
  out[1] = color.g;
  out[2] = color.b;
  out[3] = color.a;
}

void SendLight(GlCalls& call, GLenum name, const D3DLIGHT9& light) {
  GLfloat value[4];
  ColorValue(light.Diffuse, value);
  call(glLightfv, name, GL_DIFFUSE, value);
  ColorValue(light.Specular, value);
  call(glLightfv, name, GL_SPECULAR, value);
  ColorValue(light.Ambient, value);
  call(glLightfv, name, GL_AMBIENT, value);
  if (light.Type == D3DLIGHT_DIRECTIONAL) {
    // OpenGL's directional position points toward the light.
    GLfloat direction[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
    call(glLightfv, name, GL_POSITION, direction);
    call(glLightf, name, GL_SPOT_CUTOFF, 180.0f);
    call(glLightf, name, GL_CONSTANT_ATTENUATION, 1.0f);
    call(glLightf, name, GL_LINEAR_ATTENUATION, 0.0f);
    call(glLightf, name, GL_QUADRATIC_ATTENUATION, 0.0f);
    return;
  }
  GLfloat position[4] = {light.Position.x, light.Position.y, light.Position.z, 1.0f};
  call(glLightfv, name, GL_POSITION, position);
  bool noAttenuation = light.Attenuation0 == 0.0f && light.Attenuation1 == 0.0f && light.Attenuation2 == 0.0f;
  call(glLightf, name, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.0f : light.Attenuation0);
  call(glLightf, name, GL_LINEAR_ATTENUATION, light.Attenuation1);
  call(glLightf, name, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
  if (light.Type == D3DLIGHT_SPOT) {
    // Direct3D's inner/outer cone has no exact OpenGL match: cut at the outer cone.
    GLfloat direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
    call(glLightfv, name, GL_SPOT_DIRECTION, direction);
    call(glLightf, name, GL_SPOT_CUTOFF, std::min(90.0f, std::max(0.0f, light.Phi * 28.6478897565f)));
    call(glLightf, name, GL_SPOT_EXPONENT, std::min(128.0f, std::max(0.0f, light.Falloff)));
  } else {
    call(glLightf, name, GL_SPOT_CUTOFF, 180.0f);
  }
}

}  // namespace

void GlRenderer::ApplyRasterState(const D3D9StateBlock& state, bool pretransformed) {
  const DWORD* rs = state.renderStates;
  call(glDisable, GL_SCISSOR_TEST);
  call(glShadeModel, GL_SMOOTH);
  // On-screen winding is the same in both APIs: front faces are counter-clockwise.
  call(glFrontFace, GL_CCW);
  switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_CW:
      call(glEnable, GL_CULL_FACE);
      call(glCullFace, GL_BACK);
      break;
    case D3DCULL_CCW:
      call(glEnable, GL_CULL_FACE);
      call(glCullFace, GL_FRONT);
      break;
    default:
      call(glDisable, GL_CULL_FACE);
      break;
  }
  switch (rs[D3DRS_FILLMODE]) {
    case D3DFILL_POINT:
      call(glPolygonMode, GL_FRONT_AND_BACK, GL_POINT);
      break;
    case D3DFILL_WIREFRAME:
      call(glPolygonMode, GL_FRONT_AND_BACK, GL_LINE);
      break;
    default:
      call(glPolygonMode, GL_FRONT_AND_BACK, GL_FILL);
      break;
  }
  if (rs[D3DRS_ZENABLE] != D3DZB_FALSE) {
    call(glEnable, GL_DEPTH_TEST);
  } else {
    call(glDisable, GL_DEPTH_TEST);
  }
  call(glDepthFunc, CompareFunction(rs[D3DRS_ZFUNC]));
  call(glDepthMask, rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  // Pre-transformed z = 1 lies on the far plane; keep it from being clipped.
  if (pretransformed) {
    call(glEnable, GL_DEPTH_CLAMP);
  } else {
    call(glDisable, GL_DEPTH_CLAMP);
  }

  if (rs[D3DRS_STENCILENABLE]) {
    call(glEnable, GL_STENCIL_TEST);
  } else {
    call(glDisable, GL_STENCIL_TEST);
  }
  call(glStencilFunc, CompareFunction(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
       rs[D3DRS_STENCILMASK] & 0xFF);
  call(glStencilOp, StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
       StencilOperation(rs[D3DRS_STENCILPASS]));
  call(glStencilMask, rs[D3DRS_STENCILWRITEMASK] & 0xFF);

  if (rs[D3DRS_ALPHABLENDENABLE]) {
    call(glEnable, GL_BLEND);
  } else {
    call(glDisable, GL_BLEND);
  }
  call(glBlendFunc, BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
  DWORD writes = rs[D3DRS_COLORWRITEENABLE];
  // An X8R8G8B8 back buffer keeps alpha at 1.
  call(glColorMask, (writes & D3DCOLORWRITEENABLE_RED) != 0, (writes & D3DCOLORWRITEENABLE_GREEN) != 0,
       (writes & D3DCOLORWRITEENABLE_BLUE) != 0, !opaqueAlpha && (writes & D3DCOLORWRITEENABLE_ALPHA) != 0);
  call(glDisable, GL_ALPHA_TEST);
  call(glDisable, GL_FOG);
}

void GlRenderer::ApplyTransformsAndLights(const D3D9StateBlock& state, const FvfLayout& layout) {
  if (layout.pretransformed) {
    // Positions arrive already in clip space (see Draw); nothing is lit.
    call(glMatrixMode, GL_PROJECTION);
    call(glLoadIdentity);
    call(glMatrixMode, GL_MODELVIEW);
    call(glLoadIdentity);
    call(glDisable, GL_LIGHTING);
    call(glDisable, GL_COLOR_MATERIAL);
    return;
  }
  // Direct3D's row-vector matrices have the same 16 floats as OpenGL's column-major
  // transpose. The depth fix maps Direct3D's clip z in [0, w] to OpenGL's [-w, w].
  D3DMATRIX fix = IdentityMatrix();
  fix._33 = 2.0f;
  fix._43 = -1.0f;
  fix._41 = 2.0f * kPixelShift / static_cast<float>(width);
  fix._42 = -2.0f * kPixelShift / static_cast<float>(height);
  D3DMATRIX projection = Multiply(state.projection, fix);
  call(glMatrixMode, GL_PROJECTION);
  call(glLoadMatrixf, &projection._11);
  call(glMatrixMode, GL_MODELVIEW);

  bool lit = state.renderStates[D3DRS_LIGHTING] != FALSE;
  if (lit) {
    call(glEnable, GL_LIGHTING);
    // Light positions are world space: OpenGL transforms them by the modelview of the glLight
    // call, so they go out under the view matrix alone.
    call(glLoadMatrixf, &state.view._11);
    GLenum next = GL_LIGHT0;
    for (const auto& entry : state.lights) {
      if (!entry.second.enabled || next > GL_LIGHT7) continue;
      SendLight(call, next, entry.second.light);
      call(glEnable, next);
      ++next;
    }
    for (; next <= GL_LIGHT7; ++next) call(glDisable, next);

    DWORD ambient = state.renderStates[D3DRS_AMBIENT];
    GLfloat globalAmbient[4] = {((ambient >> 16) & 0xFF) / 255.0f, ((ambient >> 8) & 0xFF) / 255.0f,
                                (ambient & 0xFF) / 255.0f, (ambient >> 24) / 255.0f};
    call(glLightModelfv, GL_LIGHT_MODEL_AMBIENT, globalAmbient);
    call(glLightModeli, GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    call(glLightModeli, GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // Direct3D adds the specular term after texturing, and only when asked to.
    call(glLightModeli, GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    const D3DMATERIAL9& material = state.material;
    GLfloat value[4];
    ColorValue(material.Diffuse, value);
    call(glMaterialfv, GL_FRONT_AND_BACK, GL_DIFFUSE, value);
    ColorValue(material.Ambient, value);
    call(glMaterialfv, GL_FRONT_AND_BACK, GL_AMBIENT, value);
    ColorValue(material.Emissive, value);
    call(glMaterialfv, GL_FRONT_AND_BACK, GL_EMISSION, value);
    if (state.renderStates[D3DRS_SPECULARENABLE]) {
      ColorValue(material.Specular, value);
    } else {
      value[0] = value[1] = value[2] = value[3] = 0.0f;
    }
    call(glMaterialfv, GL_FRONT_AND_BACK, GL_SPECULAR, value);
    call(glMaterialf, GL_FRONT_AND_BACK, GL_SHININESS, std::min(128.0f, std::max(0.0f, material.Power)));
    // A vertex colour stands for the diffuse material, as Direct3D's COLORVERTEX default says.
    if (layout.diffuseOffset >= 0) {
      call(glColorMaterial, GL_FRONT_AND_BACK, GL_DIFFUSE);
      call(glEnable, GL_COLOR_MATERIAL);
    } else {
      call(glDisable, GL_COLOR_MATERIAL);
    }
  } else {
    call(glDisable, GL_LIGHTING);
    call(glDisable, GL_COLOR_MATERIAL);
  }
  D3DMATRIX modelView = Multiply(state.world, state.view);
  call(glLoadMatrixf, &modelView._11);
}

void GlRenderer::ApplyTexture(const GlDraw& draw) {
  const D3D9StateBlock& state = *draw.state;
  call(gl.ActiveTexture, GL_TEXTURE0);
  DWORD colorOp = state.stageStates[0][D3DTSS_COLOROP];
  if (draw.texture == 0 || colorOp == D3DTOP_DISABLE) {
    call(glDisable, GL_TEXTURE_2D);
    call(glBindTexture, GL_TEXTURE_2D, 0);
    return;
  }
  call(glEnable, GL_TEXTURE_2D);
  call(glBindTexture, GL_TEXTURE_2D, draw.texture);
  // Direct3D's filters belong to the sampler stage, OpenGL's to the texture object:
  // the stage's state goes onto whichever texture is bound now.
  const DWORD* sampler = state.samplerStates[0];
  bool linearMin = sampler[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
  GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
  if (draw.textureLevels > 1 && sampler[D3DSAMP_MIPFILTER] == D3DTEXF_POINT) {
    minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  } else if (draw.textureLevels > 1 && sampler[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR) {
    minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
       sampler[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  call(glTexEnvi, GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  const DWORD* stage = state.stageStates[0];
  SetCombiner(call, colorOp, stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2], GL_COMBINE_RGB, GL_SOURCE0_RGB,
              GL_SOURCE1_RGB);
  call(glTexEnvi, GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  call(glTexEnvi, GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  SetCombiner(call, stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2], GL_COMBINE_ALPHA,
              GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA);
  call(glTexEnvi, GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
  call(glTexEnvi, GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
}

void GlRenderer::Draw(const GlDraw& draw) {
  MakeCurrent();
  call(gl.BindFramebuffer, GL_FRAMEBUFFER, framebuffer);
  call(glViewport, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  const FvfLayout& layout = draw.layout;
  ApplyRasterState(*draw.state, layout.pretransformed);
  ApplyTransformsAndLights(*draw.state, layout);
  ApplyTexture(draw);

  GLsizei stride = static_cast<GLsizei>(draw.stride);
  call(glEnableClientState, GL_VERTEX_ARRAY);
  if (layout.pretransformed) {
    // x, y are pixels with y down, z in [0, 1], rhw = 1 / w: rebuilt as clip coordinates
    // so that the rasteriser interpolates with the vertex's w.
    clipPositions.resize(static_cast<size_t>(draw.vertexCount) * 4);
    float pixelWidth = 2.0f / static_cast<float>(width);
    float pixelHeight = 2.0f / static_cast<float>(height);
    for (UINT i = 0; i < draw.vertexCount; ++i) {
      const float* source = reinterpret_cast<const float*>(draw.vertices + static_cast<size_t>(i) * draw.stride);
      float w = source[3] != 0.0f ? 1.0f / source[3] : 1.0f;
      float* target = &clipPositions[static_cast<size_t>(i) * 4];
      target[0] = ((source[0] + kPixelShift) * pixelWidth - 1.0f) * w;
      target[1] = (1.0f - (source[1] + kPixelShift) * pixelHeight) * w;
      target[2] = (2.0f * source[2] - 1.0f) * w;
      target[3] = w;
    }
    call(glVertexPointer, 4, GL_FLOAT, 0, clipPositions.data());
  } else {
    call(glVertexPointer, static_cast<GLint>(layout.positionSize), GL_FLOAT, stride, draw.vertices);
  }
  if (layout.normalOffset >= 0) {
    call(glEnableClientState, GL_NORMAL_ARRAY);
    call(glNormalPointer, GL_FLOAT, stride, draw.vertices + layout.normalOffset);
  } else {
    call(glDisableClientState, GL_NORMAL_ARRAY);
    call(glNormal3f, 0.0f, 0.0f, 0.0f);
  }
  if (layout.diffuseOffset >= 0) {
    // D3DCOLOR bytes in memory are B, G, R, A.
    call(glEnableClientState, GL_COLOR_ARRAY);
    call(glColorPointer, GL_BGRA, GL_UNSIGNED_BYTE, stride, draw.vertices + layout.diffuseOffset);
  } else {
    call(glDisableClientState, GL_COLOR_ARRAY);
    call(glColor4f, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  call(gl.ClientActiveTexture, GL_TEXTURE0);
  if (layout.texCoordOffset >= 0) {
    call(glEnableClientState, GL_TEXTURE_COORD_ARRAY);
    call(glTexCoordPointer, static_cast<GLint>(layout.texCoordSize), GL_FLOAT, stride,
         draw.vertices + layout.texCoordOffset);
  } else {
    call(glDisableClientState, GL_TEXTURE_COORD_ARRAY);
    call(glTexCoord4f, 0.0f, 0.0f, 0.0f, 1.0f);
  }

  GLenum mode = draw.lines ? GL_LINES : GL_TRIANGLES;
  if (draw.indices != nullptr) {
    call(glDrawElements, mode, static_cast<GLsizei>(draw.elementCount), GL_UNSIGNED_INT, draw.indices);
  } else {
    call(glDrawArrays, mode, 0, static_cast<GLsizei>(draw.elementCount));
  }
  call(glDisableClientState, GL_VERTEX_ARRAY);
  call(glDisableClientState, GL_NORMAL_ARRAY);
  call(glDisableClientState, GL_COLOR_ARRAY);
  call(glDisableClientState, GL_TEXTURE_COORD_ARRAY);
}
