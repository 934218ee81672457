// The OpenGL 2.1 side of a device: its context on an SDL window, the back
// buffer (the window's own framebuffer where it has what the device needs,
// else a framebuffer object), clears, draws, presentation and read-back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/D3D9StateBlock.h"
#include "platform/d3d9/FvfLayout.h"
#include "platform/d3d9/GlCalls.h"
#include "platform/d3d9/GlFunctions.h"
#include "platform/d3d9/GlStateCache.h"

struct SDL_Window;
class D3D9BufferData;

// One draw, with everything already checked against the buffers' sizes.
struct GlDraw {
  const D3D9StateBlock* state;
  FvfLayout layout;
  bool lines;  // LINELIST, else TRIANGLELIST
  D3D9BufferData* vertices;
  UINT vertexBase;  // byte offset of the vertex that index 0 (or vertex number 0) names
  UINT stride;
  UINT firstVertex;  // the vertices the primitives use lie in [firstVertex, vertexEnd)
  UINT vertexEnd;
  // Indexed draws: indices [firstIndex, firstIndex + elementCount) of `indices`, or,
  // when rebasedIndices is set, those 32-bit indices from client memory.
  D3D9BufferData* indices;
  UINT indexSize;
  UINT firstIndex;
  const uint32_t* rebasedIndices;
  UINT elementCount;  // vertices the primitives use
  GLuint texture;     // stage 0's texture, 0 for none
  UINT textureLevels;
};

class GlRenderer {
 public:
  // Makes a context on `window`; NULL, with the reason on the debugger output, when
  // the driver lacks what the renderer needs (see CheckGlCapabilities).
  static std::unique_ptr<GlRenderer> Create(SDL_Window* window);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // (Re)makes the back buffer. opaqueAlpha: an X8R8G8B8 buffer, whose alpha always reads 1.
  // keptAfterPresent: the swap effect keeps the back buffer's content (D3DSWAPEFFECT_COPY).
  bool SetBackBuffer(UINT width, UINT height, bool depthStencil, bool opaqueAlpha, bool keptAfterPresent);
  // Whether the back buffer is the window's own framebuffer: until the next
  // SetBackBuffer, only while that framebuffer keeps the back buffer's size.
  bool RendersToWindow() const { return toWindow; }
  void Clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil);
  // E_OUTOFMEMORY, with nothing drawn, when the draw's scratch memory cannot be had.
  HRESULT Draw(const GlDraw& draw);
  // Shows the back buffer in the window: a swap, after a copy from the framebuffer object if there is one.
  void Present(int swapInterval);

  // False when DXT levels must be uploaded decoded (the driver has no S3TC).
  bool CompressesDxt() const { return compressesDxt; }
  GLuint CreateTexture();
  void DeleteTexture(GLuint texture);
  // Levels 0 .. levels - 1 are the ones sampled.
  void SetTextureLevelRange(GLuint texture, UINT levels);
  // data: `bytes` bytes of the level, rows top row first.
  void UploadTextureLevel(GLuint texture, UINT level, D3DFORMAT format, UINT width, UINT height, const void* data,
                          UINT bytes);

  // Buffer objects for vertices (GL_ARRAY_BUFFER) and indices (GL_ELEMENT_ARRAY_BUFFER).
  GLuint CreateBuffer();
  void DeleteBuffer(GLuint buffer);
  // data NULL: fresh storage whose old content the driver may drop at once.
  void BufferData(GLenum target, GLuint buffer, UINT size, const void* data, bool streamed);
  void BufferSubData(GLenum target, GLuint buffer, UINT offset, UINT size, const void* data);

  // The back buffer; after a Present, the frame presented (the window's pixels where
  // the back buffer was the window's and a swap left it undefined).
  std::vector<D3DCOLOR> ReadColor(int x, int y, int width, int height);
  std::vector<float> ReadDepth(int x, int y, int width, int height);
  std::vector<BYTE> ReadStencil(int x, int y, int width, int height);
  // Whether the driver keeps the texture's level 0 compressed.
  bool TextureIsCompressed(GLuint texture);
  // What the window shows: read from the X server on X11, else from the window's
  // framebuffer (its front buffer, or its only one).
  std::vector<D3DCOLOR> ReadWindow(int x, int y, int width, int height);

  // OpenGL calls made so far.
  uint64_t GlCallCount() const { return call.Count(); }

 private:
  GlRenderer(SDL_Window* window, void* context);
  // Reads the driver's version and extensions, and fetches the entry points.
  bool CheckDriver();
  void MakeCurrent();
  void ReadWindowFormat();
  void SetFixedState();
  bool WindowFramebufferFits(UINT width, UINT height, bool depthStencil, bool opaqueAlpha, bool keptAfterPresent) const;
  // Whether the window's drawable still has the back buffer's size.
  bool DrawableFitsBackBuffer() const;
  // Gives the back buffer of a resized window a framebuffer object of its own size.
  void LeaveResizedWindow();
  void ReleaseWindow();
  // A framebuffer object of the back buffer's size, bound; false when the driver cannot make it.
  bool MakeFramebuffer();
  void DeleteBackBuffer();
  // Something other than this renderer's clears and draws wrote into the back buffer.
  void ForgetKnownValues();
  GLuint BackBufferName() const { return toWindow ? 0 : framebuffer; }
  void ClearBuffers(GLbitfield mask, D3DCOLOR color, float z, GLint stencil);
  void ApplyRasterState(const D3D9StateBlock& state, bool pretransformed);
  void ApplyTransformsAndLights(const GlDraw& draw);
  void ApplyTexture(const GlDraw& draw);
  void SetArrays(const GlDraw& draw, uintptr_t origin);
  // False when there is no memory for the converted positions.
  bool ConvertPretransformed(const GlDraw& draw, const BYTE* first, UINT count);
  void ForgetBuffersDrawnInto(const D3D9StateBlock& state);
  bool ReadRect(GLuint framebuffer, GLenum readBuffer, int limitWidth, int limitHeight, int x, int y, int width,
                int height, GLenum format, GLenum type, size_t pixelBytes, void* out);

  SDL_Window* window;
  void* context;  // SDL_GLContext
  GlFunctions gl;
  GlCalls call;
  GlStateCache cache{call, gl};

  // The window's framebuffer, as the context found it.
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  GLint windowDepthBits = 0;
  GLint windowStencilBits = 0;
  GLint windowAlphaBits = 0;
  // 8 bits of red, green and blue, and one sample a pixel.
  bool windowColorExact = false;
  bool windowDoubleBuffered = false;
  GLint windowReadBuffer = GL_BACK;

  bool toWindow = false;
  GLuint framebuffer = 0;
  GLuint colorBuffer = 0;
  GLuint depthStencilBuffer = 0;
  UINT width = 0;
  UINT height = 0;
  bool depthStencil = false;
  bool opaqueAlpha = true;
  int swapInterval = -1;
  bool compressesDxt = false;
  // A Present since the last draw or clear: a double-buffered window shows the frame in front.
  bool presented = false;
  // Buffers known to hold one value everywhere, from a clear that nothing has drawn over since.
  bool colorKnown = false;
  D3DCOLOR knownColor = 0;
  bool depthKnown = false;
  float knownDepth = 0.0f;
  bool stencilKnown = false;
  GLint knownStencil = 0;
  std::vector<float> clipPositions;  // pre-transformed vertices converted for the current draw
};
