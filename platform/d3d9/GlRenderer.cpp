#include "platform/d3d9/GlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/d3d9/D3D9Hooks.h"
#include "platform/d3d9/DxtDecoder.h"
#include "platform/d3d9/WindowPixels.h"

namespace {

float Channel(D3DCOLOR color, int shift) { return static_cast<float>((color >> shift) & 0xFF) / 255.0f; }

GLenum CompressedFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_DXT1:
      return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case D3DFMT_DXT3:
      return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default:
      return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  }
}

std::string DriverString(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// A device that cannot be made says why on the debugger output, as Direct3D's own runtime does.
void ReportCreationFailure(const char* reason, const char* detail) {
  char entry[512];
  std::snprintf(entry, sizeof(entry), "Direct3D9: (ERROR) : CreateDevice: %s%s\n", reason, detail);
  OutputDebugStringA(entry);
}

// Windows whose own framebuffer a renderer draws into, with that renderer: one
// renderer each, as two devices on one window keep back buffers of their own.
// (Another one's Present still copies its frame into the window, over the
// first one's back buffer, as it must to show it.)
std::map<SDL_Window*, GlRenderer*>& WindowsInUse() {
  static auto* windows = new std::map<SDL_Window*, GlRenderer*>;  // outlives static devices
  return *windows;
}

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    ReportCreationFailure("no OpenGL context: ", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<GlRenderer> renderer(new (std::nothrow) GlRenderer(window, context));
  if (renderer == nullptr) {
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  if (!renderer->CheckDriver()) return nullptr;
  renderer->ReadWindowFormat();
  renderer->SetFixedState();
  return renderer;
}

bool GlRenderer::CheckDriver() {
  try {
    std::string version = DriverString(GL_VERSION);
    std::string extensions = DriverString(GL_EXTENSIONS);
    d3d9hooks::ApplyGlPretence(&version, &extensions);
    GlCapabilities capabilities = CheckGlCapabilities(version.c_str(), extensions.c_str());
    if (!capabilities.missing.empty()) {
      ReportCreationFailure("the OpenGL driver lacks ", capabilities.missing.c_str());
      return false;
    }
    if (!gl.Load()) {
      ReportCreationFailure("the OpenGL driver lacks entry points it lists", "");
      return false;
    }
    compressesDxt = capabilities.s3tc;
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // the texts above; the device reports the failure
  }
}

GlRenderer::GlRenderer(SDL_Window* window, void* context) : window(window), context(context) {}

GlRenderer::~GlRenderer() {
  MakeCurrent();
  DeleteBackBuffer();
  ReleaseWindow();
  SDL_GL_MakeCurrent(window, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

void GlRenderer::MakeCurrent() {
  if (SDL_GL_GetCurrentContext() != context || SDL_GL_GetCurrentWindow() != window) {
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
  }
}

void GlRenderer::ReadWindowFormat() {
  // A context made current for the first time gets the viewport of its
  // surface's size; SDL's drawable size may have moved on (the offscreen
  // driver's surfaces keep their first size).
  GLint viewport[4] = {0, 0, 0, 0};
  call(glGetIntegerv, GL_VIEWPORT, viewport);
  surfaceWidth = viewport[2];
  surfaceHeight = viewport[3];
  call(glGetIntegerv, GL_DEPTH_BITS, &windowDepthBits);
  call(glGetIntegerv, GL_STENCIL_BITS, &windowStencilBits);
  call(glGetIntegerv, GL_ALPHA_BITS, &windowAlphaBits);
  // Only 8 bits a channel hand a D3DCOLOR back unchanged (a 16-bit display
  // rounds it), and several samples a pixel would blend the edges that
  // Direct3D's back buffer leaves sharp.
  GLint redBits = 0;
  GLint greenBits = 0;
  GLint blueBits = 0;
  GLint sampleBuffers = 0;
  call(glGetIntegerv, GL_RED_BITS, &redBits);
  call(glGetIntegerv, GL_GREEN_BITS, &greenBits);
  call(glGetIntegerv, GL_BLUE_BITS, &blueBits);
  call(glGetIntegerv, GL_SAMPLE_BUFFERS, &sampleBuffers);
  windowColorExact = redBits == 8 && greenBits == 8 && blueBits == 8 && sampleBuffers == 0;
  call(glGetIntegerv, GL_READ_BUFFER, &windowReadBuffer);
  GLboolean doubleBuffered = GL_FALSE;
  call(glGetBooleanv, GL_DOUBLEBUFFER, &doubleBuffered);
  windowDoubleBuffered = doubleBuffered != GL_FALSE;
}

void GlRenderer::SetFixedState() {
  // State that never changes: set once for the context's life.
  call(glDisable, GL_SCISSOR_TEST);
  call(glDisable, GL_ALPHA_TEST);
  call(glDisable, GL_FOG);
  call(glShadeModel, GL_SMOOTH);
  // On-screen winding is the same in both APIs: front faces are counter-clockwise.
  call(glFrontFace, GL_CCW);
  call(glLightModeli, GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  call(glLightModeli, GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  // Direct3D adds the specular term after texturing, and only when asked to.
  cache.ColorControl(GL_SEPARATE_SPECULAR_COLOR);
  // A vertex colour stands for the diffuse material, as Direct3D's COLORVERTEX default says.
  call(glColorMaterial, GL_FRONT_AND_BACK, GL_DIFFUSE);
  call(gl.ActiveTexture, GL_TEXTURE0);
  call(gl.ClientActiveTexture, GL_TEXTURE0);
  call(glTexEnvi, GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  call(glTexEnvi, GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  call(glTexEnvi, GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  call(glTexEnvi, GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
  call(glTexEnvi, GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
  call(glPixelStorei, GL_UNPACK_ALIGNMENT, 1);
  call(glPixelStorei, GL_UNPACK_ROW_LENGTH, 0);
  call(glPixelStorei, GL_PACK_ALIGNMENT, 1);
}

bool GlRenderer::WindowFramebufferFits(UINT newWidth, UINT newHeight, bool newDepthStencil, bool newOpaqueAlpha,
                                       bool keptAfterPresent) const {
  if (d3d9hooks::OffscreenBackBufferForced() || keptAfterPresent || WindowsInUse().count(window) != 0) return false;
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  bool sameSize = drawableWidth == surfaceWidth && drawableHeight == surfaceHeight &&
                  static_cast<int>(newWidth) == surfaceWidth && static_cast<int>(newHeight) == surfaceHeight;
  bool depthStencilFits = !newDepthStencil || (windowDepthBits >= 24 && windowStencilBits >= 8);
  return sameSize && depthStencilFits && windowColorExact && (newOpaqueAlpha || windowAlphaBits >= 8);
}

bool GlRenderer::DrawableFitsBackBuffer() const {
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  return drawableWidth == static_cast<int>(width) && drawableHeight == static_cast<int>(height);
}

void GlRenderer::LeaveResizedWindow() {
  // The window system gave the window a framebuffer of another size, whose
  // content may be gone already: nothing is known to hold one value any more.
  // Until the next SetBackBuffer the back buffer keeps its size in a
  // framebuffer object, which Present stretches over the window as Direct3D's
  // windowed Present does.
  ForgetKnownValues();
  if (MakeFramebuffer()) ReleaseWindow();  // else it stays, and tries again at the next clear or Present
}

void GlRenderer::ForgetKnownValues() { colorKnown = depthKnown = stencilKnown = false; }

void GlRenderer::ReleaseWindow() {
  if (toWindow) WindowsInUse().erase(window);
  toWindow = false;
}

void GlRenderer::DeleteBackBuffer() {
  if (gl.BindFramebuffer == nullptr) return;  // a driver refused before its entry points were loaded
  cache.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (framebuffer != 0) call(gl.DeleteFramebuffers, 1, &framebuffer);
  if (colorBuffer != 0) call(gl.DeleteRenderbuffers, 1, &colorBuffer);
  if (depthStencilBuffer != 0) call(gl.DeleteRenderbuffers, 1, &depthStencilBuffer);
  framebuffer = colorBuffer = depthStencilBuffer = 0;
}

bool GlRenderer::MakeFramebuffer() {
  call(gl.GenFramebuffers, 1, &framebuffer);
  cache.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  call(gl.GenRenderbuffers, 1, &colorBuffer);
  call(gl.BindRenderbuffer, GL_RENDERBUFFER, colorBuffer);
  call(gl.RenderbufferStorage, GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  call(gl.FramebufferRenderbuffer, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
  if (depthStencil) {
    call(gl.GenRenderbuffers, 1, &depthStencilBuffer);
    call(gl.BindRenderbuffer, GL_RENDERBUFFER, depthStencilBuffer);
    call(gl.RenderbufferStorage, GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
         static_cast<GLsizei>(height));
    call(gl.FramebufferRenderbuffer, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer);
    call(gl.FramebufferRenderbuffer, GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencilBuffer);
  }
  call(gl.BindRenderbuffer, GL_RENDERBUFFER, 0);
  if (call(gl.CheckFramebufferStatus, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DeleteBackBuffer();
    return false;
  }
  return true;
}

bool GlRenderer::SetBackBuffer(UINT newWidth, UINT newHeight, bool newDepthStencil, bool newOpaqueAlpha,
                               bool keptAfterPresent) {
  MakeCurrent();
  DeleteBackBuffer();
  ReleaseWindow();
  width = newWidth;
  height = newHeight;
  depthStencil = newDepthStencil;
  opaqueAlpha = newOpaqueAlpha;
  // An X11 window's framebuffer follows the window's size, which a Reset after
  // a resize must see to take the window's framebuffer again.
  ReadX11WindowSize(window, &surfaceWidth, &surfaceHeight);
  toWindow = WindowFramebufferFits(width, height, depthStencil, opaqueAlpha, keptAfterPresent);
  if (toWindow) {
    try {
      WindowsInUse().emplace(window, this);
    } catch (const std::bad_alloc&) {
      toWindow = false;  // without the record, a framebuffer object: it fits every back buffer
    }
  }
  if (!toWindow && !MakeFramebuffer()) {
    return false;
  }
  cache.Viewport(static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  // A fresh buffer starts black with depth 1 and stencil 0, as Direct3D's does.
  ClearBuffers(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, 0, 1.0f, 0);
  presented = false;
  return true;
}

void GlRenderer::ClearBuffers(GLbitfield mask, D3DCOLOR color, float z, GLint stencil) {
  // Direct3D clears whatever the write masks say; OpenGL's clear obeys them.
  cache.ColorMask(true, true, true, true);
  cache.DepthMask(true);
  cache.StencilMask(0xFF);
  if (mask & GL_COLOR_BUFFER_BIT) {
    // An X8R8G8B8 buffer reads alpha 1 whatever was cleared.
    if (opaqueAlpha) color |= 0xFF000000u;
    cache.ClearColor({Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24)});
    colorKnown = true;
    knownColor = color;
  }
  if (mask & GL_DEPTH_BUFFER_BIT) {
    cache.ClearDepth(z);
    depthKnown = true;
    knownDepth = z;
  }
  if (mask & GL_STENCIL_BUFFER_BIT) {
    cache.ClearStencil(stencil);
    stencilKnown = true;
    knownStencil = stencil;
  }
  call(glClear, mask);
}

void GlRenderer::Clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  MakeCurrent();
  if (toWindow && !DrawableFitsBackBuffer()) LeaveResizedWindow();
  cache.BindFramebuffer(GL_DRAW_FRAMEBUFFER, BackBufferName());
  presented = false;
  if (opaqueAlpha) color |= 0xFF000000u;
  float depth = std::min(1.0f, std::max(0.0f, z));
  GLint stencilValue = static_cast<GLint>(stencil & 0xFF);
  // A buffer that holds the value asked for everywhere needs no clear.
  GLbitfield mask = 0;
  if ((flags & D3DCLEAR_TARGET) && !(colorKnown && knownColor == color)) mask |= GL_COLOR_BUFFER_BIT;
  if ((flags & D3DCLEAR_ZBUFFER) && !(depthKnown && knownDepth == depth)) mask |= GL_DEPTH_BUFFER_BIT;
  if ((flags & D3DCLEAR_STENCIL) && !(stencilKnown && knownStencil == stencilValue)) mask |= GL_STENCIL_BUFFER_BIT;
  // Depth and stencil share one buffer, which clears fastest whole: the part
  // known to hold one value is cleared along with the same value.
  if ((mask & GL_DEPTH_BUFFER_BIT) && !(mask & GL_STENCIL_BUFFER_BIT) && stencilKnown) {
    mask |= GL_STENCIL_BUFFER_BIT;
    stencilValue = knownStencil;
  }
  if ((mask & GL_STENCIL_BUFFER_BIT) && !(mask & GL_DEPTH_BUFFER_BIT) && depthKnown) {
    mask |= GL_DEPTH_BUFFER_BIT;
    depth = knownDepth;
  }
  if (mask != 0) ClearBuffers(mask, color, depth, stencilValue);
  d3d9hooks::CheckGlError("Clear");
}

void GlRenderer::Present(int interval) {
  MakeCurrent();
  if (interval != swapInterval) {
    SDL_GL_SetSwapInterval(interval);  // a driver without control keeps its own
    swapInterval = interval;
  }
  if (toWindow && !DrawableFitsBackBuffer()) LeaveResizedWindow();
  if (toWindow) {
    SDL_GL_SwapWindow(window);
    // A single-buffered surface has nothing to swap: the frame only has to reach the driver.
    if (!windowDoubleBuffered) call(glFlush);
    presented = true;
    // The back buffer a swap leaves is undefined; depth and stencil stay.
    if (windowDoubleBuffered) colorKnown = false;
    return;
  }
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  if (drawableWidth > 0 && drawableHeight > 0) {
    cache.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    cache.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    cache.ColorMask(true, true, true, true);
    call(gl.BlitFramebuffer, 0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0, drawableWidth,
         drawableHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // That went over the back buffer of the device drawing into this window, if there is one.
    auto owner = WindowsInUse().find(window);
    if (owner != WindowsInUse().end()) owner->second->ForgetKnownValues();
    SDL_GL_SwapWindow(window);
  } else {
    call(glFlush);
  }
}

GLuint GlRenderer::CreateTexture() {
  MakeCurrent();
  GLuint texture = 0;
  call(glGenTextures, 1, &texture);
  return texture;
}

void GlRenderer::DeleteTexture(GLuint texture) {
  MakeCurrent();
  call(glDeleteTextures, 1, &texture);
  cache.TextureDeleted(texture);
}

void GlRenderer::SetTextureLevelRange(GLuint texture, UINT levels) {
  MakeCurrent();
  cache.BindTexture(texture);
  call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels) - 1);
}

void GlRenderer::UploadTextureLevel(GLuint texture, UINT level, D3DFORMAT format, UINT levelWidth, UINT levelHeight,
                                    const void* data, UINT bytes) {
  MakeCurrent();
  cache.BindTexture(texture);
  GLint glLevel = static_cast<GLint>(level);
  if (IsDxtFormat(format)) {
    call(gl.CompressedTexImage2D, GL_TEXTURE_2D, glLevel, CompressedFormat(format), static_cast<GLsizei>(levelWidth),
         static_cast<GLsizei>(levelHeight), 0, static_cast<GLsizei>(bytes), data);
  } else {
    // Texels are D3DCOLORs: bytes B, G, R, A. X8R8G8B8 keeps no alpha, so it samples as 1.
    GLint internal = format == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;
    call(glTexImage2D, GL_TEXTURE_2D, glLevel, internal, static_cast<GLsizei>(levelWidth),
         static_cast<GLsizei>(levelHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE, data);
  }
}

GLuint GlRenderer::CreateBuffer() {
  MakeCurrent();
  GLuint buffer = 0;
  call(gl.GenBuffers, 1, &buffer);
  return buffer;
}

void GlRenderer::DeleteBuffer(GLuint buffer) {
  MakeCurrent();
  call(gl.DeleteBuffers, 1, &buffer);
  cache.BufferDeleted(buffer);
}

void GlRenderer::BufferData(GLenum target, GLuint buffer, UINT size, const void* data, bool streamed) {
  MakeCurrent();
  cache.BindBuffer(target, buffer);
  call(gl.BufferData, target, static_cast<GLsizeiptr>(size), data, streamed ? GL_STREAM_DRAW : GL_STATIC_DRAW);
}

void GlRenderer::BufferSubData(GLenum target, GLuint buffer, UINT offset, UINT size, const void* data) {
  MakeCurrent();
  cache.BindBuffer(target, buffer);
  call(gl.BufferSubData, target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

bool GlRenderer::ReadRect(GLuint source, GLenum readBuffer, int limitWidth, int limitHeight, int x, int y,
                          int rectWidth, int rectHeight, GLenum format, GLenum type, size_t pixelBytes, void* out) {
  if (x < 0 || y < 0 || rectWidth <= 0 || rectHeight <= 0 || x + rectWidth > limitWidth ||
      y + rectHeight > limitHeight) {
    return false;
  }
  MakeCurrent();
  cache.BindFramebuffer(GL_READ_FRAMEBUFFER, source);
  if (source == 0) call(glReadBuffer, readBuffer);
  std::vector<BYTE> rows(static_cast<size_t>(rectWidth) * rectHeight * pixelBytes);
  // OpenGL counts rows from the bottom; callers get the top row first.
  call(glReadPixels, x, limitHeight - y - rectHeight, rectWidth, rectHeight, format, type, rows.data());
  if (source == 0) call(glReadBuffer, static_cast<GLenum>(windowReadBuffer));
  size_t rowBytes = static_cast<size_t>(rectWidth) * pixelBytes;
  BYTE* target = static_cast<BYTE*>(out);
  for (int row = 0; row < rectHeight; ++row) {
    std::memcpy(target + row * rowBytes, rows.data() + (rectHeight - 1 - row) * rowBytes, rowBytes);
  }
  return true;
}

std::vector<D3DCOLOR> GlRenderer::ReadColor(int x, int y, int rectWidth, int rectHeight) {
  // After a swap the back buffer is undefined: the frame is what the window shows.
  if (toWindow && presented && windowDoubleBuffered) return ReadWindow(x, y, rectWidth, rectHeight);
  std::vector<D3DCOLOR> pixels(static_cast<size_t>(std::max(0, rectWidth)) * std::max(0, rectHeight));
  // BGRA bytes read as a little-endian 32-bit value are A8R8G8B8.
  if (!ReadRect(BackBufferName(), static_cast<GLenum>(windowReadBuffer), static_cast<int>(width),
                static_cast<int>(height), x, y, rectWidth, rectHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4,
                pixels.data())) {
    return {};
  }
  return pixels;
}

std::vector<float> GlRenderer::ReadDepth(int x, int y, int rectWidth, int rectHeight) {
  if (!depthStencil) return {};
  std::vector<float> depth(static_cast<size_t>(std::max(0, rectWidth)) * std::max(0, rectHeight));
  if (!ReadRect(BackBufferName(), static_cast<GLenum>(windowReadBuffer), static_cast<int>(width),
                static_cast<int>(height), x, y, rectWidth, rectHeight, GL_DEPTH_COMPONENT, GL_FLOAT, 4, depth.data())) {
    return {};
  }
  return depth;
}

std::vector<BYTE> GlRenderer::ReadStencil(int x, int y, int rectWidth, int rectHeight) {
  if (!depthStencil) return {};
  std::vector<BYTE> stencil(static_cast<size_t>(std::max(0, rectWidth)) * std::max(0, rectHeight));
  if (!ReadRect(BackBufferName(), static_cast<GLenum>(windowReadBuffer), static_cast<int>(width),
                static_cast<int>(height), x, y, rectWidth, rectHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, 1,
                stencil.data())) {
    return {};
  }
  return stencil;
}

bool GlRenderer::TextureIsCompressed(GLuint texture) {
  MakeCurrent();
  cache.BindTexture(texture);  // through the cache, which knows what is bound
  GLint compressed = GL_FALSE;
  call(glGetTexLevelParameteriv, GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
  return compressed == GL_TRUE;
}

std::vector<D3DCOLOR> GlRenderer::ReadWindow(int x, int y, int rectWidth, int rectHeight) {
  // An X11 window may have been resized since the back buffer was made.
  int windowWidth = surfaceWidth;
  int windowHeight = surfaceHeight;
  ReadX11WindowSize(window, &windowWidth, &windowHeight);
  if (x < 0 || y < 0 || rectWidth <= 0 || rectHeight <= 0 || x + rectWidth > windowWidth ||
      y + rectHeight > windowHeight) {
    return {};
  }
  std::vector<D3DCOLOR> pixels(static_cast<size_t>(rectWidth) * rectHeight);
  MakeCurrent();
  // A swapped frame is on its way to the window system until the driver is done.
  call(glFinish);
  if (ReadX11WindowPixels(window, x, y, rectWidth, rectHeight, &pixels)) return pixels;
  // Elsewhere the window's framebuffer is what shows: its front buffer, or its only one.
  GLenum buffer = windowDoubleBuffered ? GL_FRONT : static_cast<GLenum>(windowReadBuffer);
  if (!ReadRect(0, buffer, surfaceWidth, surfaceHeight, x, y, rectWidth, rectHeight, GL_BGRA,
                GL_UNSIGNED_INT_8_8_8_8_REV, 4, pixels.data())) {
    return {};
  }
  return pixels;
}
