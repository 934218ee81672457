/*
 * Judges from the driver's version and extension texts whether it can serve the renderer, and
 * fetches entry points by name into function pointers. The check works on text alone and needs no
 * context, while the fetch does. The renderer runs the check first and loads only when nothing is
 * missing.
 */
#include "platform/d3d9/GlFunctions.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

template <class T>
bool Fetch(T& slot, const char* name) {
  // The cast adopts whatever type the slot has, so the compiler cannot notice a name paired with
  // the wrong slot.
  slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  return slot != nullptr;
}

// Whole names only: "GL_ARB_depth_clamp" must not match "GL_ARB_depth_clamp_separate".
bool HasExtension(const char* extensions, const char* name) {
  const size_t length = std::strlen(name);
  // The search goes on past a partial hit: in "GL_ARB_depth_clamp_separate GL_ARB_depth_clamp" the
  // first hit ends at '_' and the second is accepted. An empty name would never advance.
  for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool starts = at == extensions || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// A requirement is met by an extension or by the core version that took it in.
struct Requirement {
  const char* extension;
  const char* alternative;  // another extension with the same entry points, or NULL
  int coreMajor;
  int coreMinor;
};

constexpr Requirement kRequirements[] = {
    {"GL_ARB_framebuffer_object", nullptr, 3, 0},                    // the back buffer, blits to the window
    {"GL_ARB_depth_clamp", nullptr, 3, 2},                           // pre-transformed z = 1 on the far plane
    {"GL_ARB_vertex_array_bgra", "GL_EXT_vertex_array_bgra", 3, 2},  // D3DCOLOR vertex colours
};

bool AtLeast(int major, int minor, int wantMajor, int wantMinor) {
  // The minor number counts only when the majors are equal, so 3.0 satisfies 2.1.
  return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

}  // namespace

bool GlFunctions::Load() {
  bool ok = true;
  // Unlike &&, &= still runs each later fetch after a failure, so only the entry points not found
  // are left null.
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

GlCapabilities CheckGlCapabilities(const char* versionText, const char* extensions) {
  if (versionText == nullptr) versionText = "";
  if (extensions == nullptr) extensions = "";
  GlCapabilities capabilities;
  int major = 0;
  int minor = 0;
  // "4.5 (Compatibility Profile)" yields 4 and 5; text that does not start with two such numbers,
  // empty text included, is refused.
  if (std::sscanf(versionText, "%d.%d", &major, &minor) != 2 || !AtLeast(major, minor, 2, 1)) {
    capabilities.missing = std::string("OpenGL 2.1 (the driver gives '") + versionText + "')";
    return capabilities;
  }
  for (const Requirement& requirement : kRequirements) {
    bool met = AtLeast(major, minor, requirement.coreMajor, requirement.coreMinor) ||
               HasExtension(extensions, requirement.extension) ||
               (requirement.alternative != nullptr && HasExtension(extensions, requirement.alternative));
    if (!met) {
      // Table order decides which lack is reported, and the alternative's name is not mentioned.
      capabilities.missing = requirement.extension;
      return capabilities;
    }
  }
  // S3TC is optional, so its absence leaves missing empty.
  capabilities.s3tc = HasExtension(extensions, "GL_EXT_texture_compression_s3tc");
  return capabilities;
}
