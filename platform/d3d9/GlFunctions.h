// OpenGL entry points beyond 1.1, fetched from the context's driver, and the
// check that the driver has what the renderer relies on.
#pragma once

#include <GL/gl.h>

#include <string>

struct GlFunctions {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
  PFNGLACTIVETEXTUREARBPROC ActiveTexture = nullptr;
  PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTexture = nullptr;
  PFNGLCOMPRESSEDTEXIMAGE2DARBPROC CompressedTexImage2D = nullptr;
  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;

  // Needs the context current and GlCapabilities to have found the driver
  // sufficient: some drivers hand out an address for any name, so a fetched
  // entry point proves nothing by itself. False when any entry point is missing.
  bool Load();
};

struct GlCapabilities {
  // The first requirement the driver lacks, as a log names it; empty when it has them all.
  std::string missing;
  // DXT textures can go to the driver compressed; without it they are decoded first.
  bool s3tc = false;
};

// versionText and extensions are the driver's GL_VERSION ("4.5 (Compatibility
// Profile) Mesa ...") and GL_EXTENSIONS (names separated by spaces); NULL reads as empty.
GlCapabilities CheckGlCapabilities(const char* versionText, const char* extensions);
