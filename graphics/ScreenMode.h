// The argument record of SetScreenMode and GetScreenMode.
#pragma once

#include <cstdint>

struct ScreenMode {
  uint32_t windowed;  // non-zero: windowed
  uint32_t width;
  uint32_t height;
  uint8_t colorBits;
  uint8_t depthBits;  // 0: no depth-stencil buffer
  uint8_t stencilBits;
};
