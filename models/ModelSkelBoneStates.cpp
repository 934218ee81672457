/*
 * Keeps one process-wide array of bone states that grows to the largest count requested and is
 * dropped by Free, with capacity following the allocated length.
 */
#include "models/ModelSkelBoneStates.h"

#include <new>

BoneState* BoneStateBuffer::buffer = nullptr;
uint32_t BoneStateBuffer::capacity = 0;
uint32_t BoneStateBuffer::liveModels = 0;

bool BoneStateBuffer::Reserve(uint32_t count) {
  if (count <= capacity) return true;
  BoneState* grown = new (std::nothrow) BoneState[count];
  if (grown == nullptr) return false;
  delete[] buffer;
  buffer = grown;
  capacity = count;
  return true;
}

void BoneStateBuffer::Free() {
  delete[] buffer;
  buffer = nullptr;
  capacity = 0;
}
