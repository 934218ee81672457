#include "platform/d3d9/GlFunctions.h"

#include <SDL.h>

namespace {

template <class T>
bool Fetch(T& slot, const char* name) {
  slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  return slot != nullptr;
}

}  // namespace

bool GlFunctions::Load() {
  bool ok = true;
  ok &= Fetch(GenFramebuffers, "glGenFramebuffers");
  ok &= Fetch(DeleteFramebuffers, "glDeleteFramebuffers");
  ok &= Fetch(BindFramebuffer, "glBindFramebuffer");
  ok &= Fetch(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
  ok &= Fetch(CheckFramebufferStatus, "glCheckFramebufferStatus");
  ok &= Fetch(GenRenderbuffers, "glGenRenderbuffers");
  ok &= Fetch(DeleteRenderbuffers, "glDeleteRenderbuffers");
  ok &= Fetch(BindRenderbuffer, "glBindRenderbuffer");
  ok &= Fetch(RenderbufferStorage, "glRenderbufferStorage");
  ok &= Fetch(BlitFramebuffer, "glBlitFramebuffer");
  ok &= Fetch(ActiveTexture, "glActiveTexture");
  ok &= Fetch(ClientActiveTexture, "glClientActiveTexture");
  ok &= Fetch(CompressedTexImage2D, "glCompressedTexImage2D");
  ok &= Fetch(GenBuffers, "glGenBuffers");
  ok &= Fetch(DeleteBuffers, "glDeleteBuffers");
  ok &= Fetch(BindBuffer, "glBindBuffer");
  ok &= Fetch(BufferData, "glBufferData");
  ok &= Fetch(BufferSubData, "glBufferSubData");
  return ok;
}
