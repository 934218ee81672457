// The OpenGL 2.1 side of a device: its context on an SDL window, the back
// buffer as a framebuffer object, clears, draws, presentation and read-back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/D3D9StateBlock.h"
#include "platform/d3d9/FvfLayout.h"
#include "platform/d3d9/GlCalls.h"
#include "platform/d3d9/GlFunctions.h"

struct SDL_Window;

// One draw, with everything already checked against the buffers' sizes.
struct GlDraw {
  const D3D9StateBlock* state;
  FvfLayout layout;
  bool lines;            // LINELIST, else TRIANGLELIST
  const BYTE* vertices;  // the first vertex the draw may use
  UINT stride;
  UINT vertexCount;         // vertices readable from `vertices`
  const uint32_t* indices;  // NULL: vertices in order
  UINT elementCount;        // vertices the primitives use
  GLuint texture;           // stage 0's texture, 0 for none
  UINT textureLevels;
};

class GlRenderer {
 public:
  // Makes a context on `window`; NULL when OpenGL 2.1 with framebuffer objects is not there.
  static std::unique_ptr<GlRenderer> Create(SDL_Window* window);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // (Re)makes the back buffer. opaqueAlpha: an X8R8G8B8 buffer, whose alpha always reads 1.
  bool SetBackBuffer(UINT width, UINT height, bool depthStencil, bool opaqueAlpha);
  void Clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil);
  void Draw(const GlDraw& draw);
  // Copies the back buffer to the window and swaps.
  void Present(int swapInterval);

  GLuint CreateTexture();
  void DeleteTexture(GLuint texture);
  // Levels 0 .. levels - 1 are the ones sampled.
  void SetTextureLevelRange(GLuint texture, UINT levels);
  // data: `bytes` bytes of the level, rows top row first.
  void UploadTextureLevel(GLuint texture, UINT level, D3DFORMAT format, UINT width, UINT height, const void* data,
                          UINT bytes);

  std::vector<D3DCOLOR> ReadColor(int x, int y, int width, int height);
  std::vector<float> ReadDepth(int x, int y, int width, int height);
  std::vector<BYTE> ReadStencil(int x, int y, int width, int height);

  // OpenGL calls made so far.
  uint64_t GlCallCount() const { return call.Count(); }

 private:
  GlRenderer(SDL_Window* window, void* context);
  void MakeCurrent();
  void DeleteBackBuffer();
  void ApplyRasterState(const D3D9StateBlock& state, bool pretransformed);
  void ApplyTransformsAndLights(const D3D9StateBlock& state, const FvfLayout& layout);
  void ApplyTexture(const GlDraw& draw);
  bool ReadRect(int x, int y, int width, int height, GLenum format, GLenum type, size_t pixelBytes, void* out);

  SDL_Window* window;
  void* context;  // SDL_GLContext
  GlFunctions gl;
  GlCalls call;
  GLuint framebuffer = 0;
  GLuint colorBuffer = 0;
  GLuint depthStencilBuffer = 0;
  UINT width = 0;
  UINT height = 0;
  bool opaqueAlpha = true;
  int swapInterval = -1;
  std::vector<float> clipPositions;  // pre-transformed vertices converted for the current draw
};
