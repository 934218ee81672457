// A copy of the OpenGL state one renderer sets, so that each setting reaches
// the driver only when its value differs from what OpenGL already holds. A
// value starts unknown, and the first setting always goes out.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstring>
#include <unordered_map>

#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GlCalls.h"
#include "platform/d3d9/GlFunctions.h"

using GlColor = std::array<GLfloat, 4>;

class GlStateCache {
 public:
  // The switches this renderer turns on and off.
  enum Cap {
    kCullFace,
    kDepthTest,
    kDepthClamp,
    kStencilTest,
    kBlend,
    kLighting,
    kColorMaterial,
    kTexture2D,
    kLight0,  // kLight0 + i is GL_LIGHT0 + i, for the eight lights
    kCapCount = kLight0 + 8,
  };
  enum Array { kVertexArray, kNormalArray, kColorArray, kTexCoordArray, kArrayCount };

  GlStateCache(GlCalls& call, const GlFunctions& gl) : call(call), gl(gl) {}

  void Enable(Cap cap, bool on);
  void CullFace(GLenum face);
  void PolygonMode(GLenum mode);
  void DepthFunc(GLenum function);
  void DepthMask(bool write);
  void StencilFunc(GLenum function, GLint reference, GLuint mask);
  void StencilOp(GLenum fail, GLenum depthFail, GLenum pass);
  void StencilMask(GLuint mask);
  void BlendFunc(GLenum source, GLenum destination);
  void ColorMask(bool red, bool green, bool blue, bool alpha);
  void ClearColor(const GlColor& color);
  void ClearDepth(GLclampd depth);
  void ClearStencil(GLint stencil);
  void Viewport(GLsizei width, GLsizei height);
  // GL_FRAMEBUFFER binds both the draw and the read framebuffer.
  void BindFramebuffer(GLenum target, GLuint framebuffer);

  void BindTexture(GLuint texture);
  // Filters of the bound texture, which is `texture`.
  void TextureFilters(GLuint texture, GLint minFilter, GLint magFilter);
  void TextureDeleted(GLuint texture);
  // One of the combiner's mode and source names (GL_COMBINE_RGB, GL_SOURCE0_RGB, ...).
  void TexEnv(GLenum name, GLint value);

  // GL_PROJECTION or GL_MODELVIEW.
  void LoadMatrix(GLenum mode, const D3DMATRIX& matrix);
  void LightModelAmbient(const GlColor& color);
  // GL_SEPARATE_SPECULAR_COLOR or GL_SINGLE_COLOR.
  void ColorControl(GLint control);
  // GL_DIFFUSE, GL_AMBIENT, GL_EMISSION or GL_SPECULAR of both faces.
  void Material(GLenum name, const GlColor& color);
  void Shininess(GLfloat shininess);
  // Colour tracking has written the diffuse material behind the cache's back.
  void ForgetMaterialDiffuse() { materials[0].known = false; }
  // True when OpenGL's light `index` does not hold this light as seen from
  // this view (its position went through the modelview of its sending);
  // the caller then sends it, and the cache takes it as sent.
  bool LightChanged(unsigned index, const D3DLIGHT9& light, const D3DMATRIX& view);

  void EnableArray(Array array, bool on);
  void BindBuffer(GLenum target, GLuint buffer);
  void BufferDeleted(GLuint buffer);
  // The array's pointer, into the buffer bound to GL_ARRAY_BUFFER (0: client memory).
  void Pointer(Array array, GLint size, GLenum type, GLsizei stride, const void* pointer);
  // The values a draw uses for the attributes without an array.
  void CurrentNormal(GLfloat x, GLfloat y, GLfloat z);
  void CurrentColor(const GlColor& color);
  void CurrentTexCoord(const GlColor& coordinate);
  // A draw leaves the current value of every attribute it read from an array undefined.
  void DrewWithArrays();

 private:
  template <class T>
  struct Known {
    T value{};
    bool known = false;
    // True (and the value taken) when it differs from what is known.
    bool Take(const T& next) {
      if (known && value == next) return false;
      value = next;
      known = true;
      return true;
    }
  };
  struct Bytes16 {
    GLfloat m[16];
    bool operator==(const Bytes16& other) const { return std::memcmp(m, other.m, sizeof m) == 0; }
  };
  struct LightRecord {
    D3DLIGHT9 light;
    D3DMATRIX view;
    bool operator==(const LightRecord& other) const {
      return std::memcmp(&light, &other.light, sizeof light) == 0 && std::memcmp(&view, &other.view, sizeof view) == 0;
    }
  };
  struct PointerRecord {
    GLuint buffer;
    GLint size;
    GLenum type;
    GLsizei stride;
    const void* pointer;
    bool operator==(const PointerRecord& o) const {
      return buffer == o.buffer && size == o.size && type == o.type && stride == o.stride && pointer == o.pointer;
    }
  };
  struct Filters {
    GLint minFilter;
    GLint magFilter;
  };

  GlCalls& call;
  const GlFunctions& gl;
  Known<bool> caps[kCapCount];
  Known<GLenum> cullFace, polygonMode, depthFunc;
  Known<bool> depthMask;
  Known<std::array<GLuint, 3>> stencilFunc, stencilOp;
  Known<GLuint> stencilMask;
  Known<std::array<GLenum, 2>> blendFunc;
  Known<std::array<bool, 4>> colorMask;
  Known<GlColor> clearColor;
  Known<GLclampd> clearDepth;
  Known<GLint> clearStencil;
  Known<std::array<GLsizei, 2>> viewport;
  Known<GLuint> drawFramebuffer, readFramebuffer;
  Known<GLuint> texture;
  std::unordered_map<GLuint, Filters> textureFilters;
  Known<GLint> texEnv[6];
  Known<GLenum> matrixMode;
  Known<Bytes16> projection, modelView;
  Known<GlColor> lightModelAmbient;
  Known<GLint> colorControl;
  Known<GlColor> materials[4];  // diffuse, ambient, emission, specular
  Known<GLfloat> shininess;
  Known<LightRecord> lights[8];
  Known<bool> arrays[kArrayCount];
  Known<GLuint> arrayBuffer, elementBuffer;
  Known<PointerRecord> pointers[kArrayCount];
  Known<std::array<GLfloat, 3>> currentNormal;
  Known<GlColor> currentColor, currentTexCoord;
};
