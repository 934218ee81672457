// The bone-state buffer that every skeletal model's Update shares, sized for
// the largest skeleton in use, and the count of live skeletal models that
// decides when it goes.
#pragma once

#include <cstdint>

#include "models/SkelAnimation.h"

class BoneStateBuffer {
 public:
  // Grows the buffer to at least count records; a larger one stays. The new
  // buffer is allocated before the old one is freed, so on failure (false)
  // the old buffer and its capacity stay as they were.
  static bool Reserve(uint32_t count);
  static void Free();

  static BoneState* buffer;  // capacity records, their content left from no Update
  static uint32_t capacity;
  static uint32_t liveModels;
};
