#include "platform/d3d9/GlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

float Channel(D3DCOLOR color, int shift) { return static_cast<float>((color >> shift) & 0xFF) / 255.0f; }

bool IsCompressed(D3DFORMAT format) { return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5; }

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

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) return nullptr;
  std::unique_ptr<GlRenderer> renderer(new GlRenderer(window, context));
  if (!renderer->gl.Load()) return nullptr;
  return renderer;
}

GlRenderer::GlRenderer(SDL_Window* window, void* context) : window(window), context(context) {}

GlRenderer::~GlRenderer() {
  MakeCurrent();
  DeleteBackBuffer();
  SDL_GL_MakeCurrent(window, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

void GlRenderer::MakeCurrent() {
  if (SDL_GL_GetCurrentContext() != context || SDL_GL_GetCurrentWindow() != window) {
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
  }
}

void GlRenderer::DeleteBackBuffer() {
  if (gl.BindFramebuffer == nullptr) return;
  call(gl.BindFramebuffer, GL_FRAMEBUFFER, 0);
  if (framebuffer != 0) call(gl.DeleteFramebuffers, 1, &framebuffer);
  if (colorBuffer != 0) call(gl.DeleteRenderbuffers, 1, &colorBuffer);
  if (depthStencilBuffer != 0) call(gl.DeleteRenderbuffers, 1, &depthStencilBuffer);
  framebuffer = colorBuffer = depthStencilBuffer = 0;
}

bool GlRenderer::SetBackBuffer(UINT newWidth, UINT newHeight, bool depthStencil, bool newOpaqueAlpha) {
  MakeCurrent();
  DeleteBackBuffer();
  width = newWidth;
  height = newHeight;
  opaqueAlpha = newOpaqueAlpha;
  call(gl.GenFramebuffers, 1, &framebuffer);
  call(gl.BindFramebuffer, GL_FRAMEBUFFER, framebuffer);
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
  call(glViewport, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  // A fresh buffer starts black with depth 1 and stencil 0, as Direct3D's does.
  call(glDisable, GL_SCISSOR_TEST);
  call(glColorMask, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  call(glDepthMask, GL_TRUE);
  call(glStencilMask, 0xFF);
  call(glClearColor, 0.0f, 0.0f, 0.0f, opaqueAlpha ? 1.0f : 0.0f);
  call(glClearDepth, 1.0);
  call(glClearStencil, 0);
  call(glClear, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return true;
}

void GlRenderer::Clear(DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  MakeCurrent();
  call(gl.BindFramebuffer, GL_FRAMEBUFFER, framebuffer);
  // Direct3D clears whatever the write masks say; OpenGL's clear obeys them.
  call(glDisable, GL_SCISSOR_TEST);
  call(glColorMask, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  call(glDepthMask, GL_TRUE);
  call(glStencilMask, 0xFF);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    call(glClearColor, Channel(color, 16), Channel(color, 8), Channel(color, 0),
         opaqueAlpha ? 1.0f : Channel(color, 24));
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    call(glClearDepth, std::min(1.0f, std::max(0.0f, z)));
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    call(glClearStencil, static_cast<GLint>(stencil & 0xFF));
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  if (mask != 0) call(glClear, mask);
}

void GlRenderer::Present(int interval) {
  MakeCurrent();
  if (interval != swapInterval) {
    SDL_GL_SetSwapInterval(interval);  // a driver without control keeps its own
    swapInterval = interval;
  }
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  if (drawableWidth > 0 && drawableHeight > 0) {
    call(gl.BindFramebuffer, GL_READ_FRAMEBUFFER, framebuffer);
    call(gl.BindFramebuffer, GL_DRAW_FRAMEBUFFER, 0);
    call(glDisable, GL_SCISSOR_TEST);
    call(glColorMask, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    call(gl.BlitFramebuffer, 0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0, drawableWidth,
         drawableHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window);
  } else {
    call(glFlush);
  }
  call(gl.BindFramebuffer, GL_FRAMEBUFFER, framebuffer);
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
}

void GlRenderer::SetTextureLevelRange(GLuint texture, UINT levels) {
  MakeCurrent();
  call(glBindTexture, GL_TEXTURE_2D, texture);
  call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  call(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels) - 1);
  call(glBindTexture, GL_TEXTURE_2D, 0);
}

void GlRenderer::UploadTextureLevel(GLuint texture, UINT level, D3DFORMAT format, UINT levelWidth, UINT levelHeight,
                                    const void* data, UINT bytes) {
  MakeCurrent();
  call(gl.ActiveTexture, GL_TEXTURE0);
  call(glBindTexture, GL_TEXTURE_2D, texture);
  call(glPixelStorei, GL_UNPACK_ALIGNMENT, 1);
  call(glPixelStorei, GL_UNPACK_ROW_LENGTH, 0);
  GLint glLevel = static_cast<GLint>(level);
  if (IsCompressed(format)) {
    call(gl.CompressedTexImage2D, GL_TEXTURE_2D, glLevel, CompressedFormat(format), static_cast<GLsizei>(levelWidth),
         static_cast<GLsizei>(levelHeight), 0, static_cast<GLsizei>(bytes), data);
  } else {
    // Texels are D3DCOLORs: bytes B, G, R, A. X8R8G8B8 keeps no alpha, so it samples as 1.
    GLint internal = format == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;
    call(glTexImage2D, GL_TEXTURE_2D, glLevel, internal, static_cast<GLsizei>(levelWidth),
         static_cast<GLsizei>(levelHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE, data);
  }
  call(glBindTexture, GL_TEXTURE_2D, 0);
}

bool GlRenderer::ReadRect(int x, int y, int rectWidth, int rectHeight, GLenum format, GLenum type, size_t pixelBytes,
                          void* out) {
  if (x < 0 || y < 0 || rectWidth <= 0 || rectHeight <= 0 || x + rectWidth > static_cast<int>(width) ||
      y + rectHeight > static_cast<int>(height)) {
    return false;
  }
  MakeCurrent();
  call(gl.BindFramebuffer, GL_FRAMEBUFFER, framebuffer);
  call(glPixelStorei, GL_PACK_ALIGNMENT, 1);
  std::vector<BYTE> rows(static_cast<size_t>(rectWidth) * rectHeight * pixelBytes);
  // OpenGL counts rows from the bottom; callers get the top row first.
  call(glReadPixels, x, static_cast<int>(height) - y - rectHeight, rectWidth, rectHeight, format, type, rows.data());
  size_t rowBytes = static_cast<size_t>(rectWidth) * pixelBytes;
  BYTE* target = static_cast<BYTE*>(out);
  for (int row = 0; row < rectHeight; ++row) {
    std::memcpy(target + row * rowBytes, rows.data() + (rectHeight - 1 - row) * rowBytes, rowBytes);
  }
  return true;
}

std::vector<D3DCOLOR> GlRenderer::ReadColor(int x, int y, int rectWidth, int rectHeight) {
  std::vector<D3DCOLOR> pixels(static_cast<size_t>(std::max(0, rectWidth)) * std::max(0, rectHeight));
  // BGRA bytes read as a little-endian 32-bit value are A8R8G8B8.
  if (!ReadRect(x, y, rectWidth, rectHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, pixels.data())) return {};
  return pixels;
}

std::vector<float> GlRenderer::ReadDepth(int x, int y, int rectWidth, int rectHeight) {
  if (depthStencilBuffer == 0) return {};
  std::vector<float> depth(static_cast<size_t>(std::max(0, rectWidth)) * std::max(0, rectHeight));
  if (!ReadRect(x, y, rectWidth, rectHeight, GL_DEPTH_COMPONENT, GL_FLOAT, 4, depth.data())) return {};
  return depth;
}

std::vector<BYTE> GlRenderer::ReadStencil(int x, int y, int rectWidth, int rectHeight) {
  if (depthStencilBuffer == 0) return {};
  std::vector<BYTE> stencil(static_cast<size_t>(std::max(0, rectWidth)) * std::max(0, rectHeight));
  if (!ReadRect(x, y, rectWidth, rectHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, 1, stencil.data())) return {};
  return stencil;
}
