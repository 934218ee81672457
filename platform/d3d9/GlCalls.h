// Every OpenGL call of a renderer goes through one of these, so that a frame's
// cost to the driver can be counted: gl(glEnable, GL_BLEND) or
// gl(functions.BindFramebuffer, GL_FRAMEBUFFER, 0).
#pragma once

#include <cstdint>

class GlCalls {
 public:
  template <class R, class... Parameters, class... Arguments>
  R operator()(R (*function)(Parameters...), Arguments... arguments) {
    ++count;
    return function(static_cast<Parameters>(arguments)...);
  }

  uint64_t Count() const { return count; }

 private:
  uint64_t count = 0;
};
