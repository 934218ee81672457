/*
 * Drains the OpenGL error flags into a list of texts while a switch is on, and hands that list
 * over on request. Switch and list live in one object made at first use, so texts already
 * collected stay there after the switch goes off, until they are taken.
 */
#include "platform/d3d9/GlErrorCheck.h"

#include <GL/gl.h>

#include <cstdio>

#include "platform/d3d9/D3D9TestControl.h"

namespace {

struct ErrorCheck {
  bool enabled = false;
  std::vector<std::string> errors;
};

ErrorCheck& TheCheck() {
  static ErrorCheck* check = new ErrorCheck;  // outlives every static object that may still draw
  return *check;
}

const char* ErrorName(GLenum error) {
  switch (error) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
      return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
      return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return nullptr;
  }
}

}  // namespace

void CheckGlError(const char* where) {
  ErrorCheck& check = TheCheck();
  if (!check.enabled) return;
  // Each flag is cleared as it is read; a lost context would raise GL_CONTEXT_LOST for ever.
  for (int read = 0; read < 16; ++read) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    const char* name = ErrorName(error);
    char text[64];
    if (name == nullptr) {
      // A code without a name above is written in hex, such as 0x0506. The buffer is declared
      // outside this branch because name points into it until the push below.
      std::snprintf(text, sizeof(text), "0x%04X", error);
      name = text;
    }
    check.errors.push_back(std::string(where) + ": " + name);
  }
}

namespace d3d9test {

void EnableGlErrorCheck(bool enable) { TheCheck().enabled = enable; }

std::vector<std::string> TakeGlErrors() {
  std::vector<std::string> errors;
  // Swapping with an empty list leaves nothing behind, so no error is handed out twice.
  errors.swap(TheCheck().errors);
  return errors;
}

}  // namespace d3d9test
