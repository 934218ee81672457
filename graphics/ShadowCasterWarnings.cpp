/*
 * Keeps one record per caster in an unordered array searched linearly: the two First functions add
 * records on demand and tell whether the fault was still unmarked, Fits and LightOff clear light
 * bits so it can be reported again, and Forget removes the record.
 */
#include "graphics/ShadowCasterWarnings.h"

#include <algorithm>
#include <new>

bool ShadowCasterWarnings::FirstWithoutInverse(const IGeometry* caster) {
  Record* record = FindOrAdd(caster);
  if (record == nullptr) return true;
  const bool first = !record->withoutInverse;
  record->withoutInverse = true;
  return first;
}

bool ShadowCasterWarnings::FirstTruncated(const IGeometry* caster, unsigned light) {
  Record* record = FindOrAdd(caster);
  if (record == nullptr) return true;
  // The whole mask is tested before the bit is set: with light 2 marked (mask 4), light 5 returns
  // false and leaves 36.
  const bool first = record->truncatedLights == 0;
  record->truncatedLights |= uint32_t{1} << light;
  return first;
}

void ShadowCasterWarnings::Fits(const IGeometry* caster, unsigned light) {
  Record* record = Find(caster);
  if (record != nullptr) record->truncatedLights &= ~(uint32_t{1} << light);
}

void ShadowCasterWarnings::LightOff(unsigned light) {
  for (unsigned i = 0; i < count; ++i) records[i].truncatedLights &= ~(uint32_t{1} << light);
}

void ShadowCasterWarnings::Forget(const IGeometry* caster) {
  Record* record = Find(caster);
  // The last record fills the gap, so order changes and earlier Record pointers may name another
  // caster.
  if (record == nullptr) return;
  *record = records[count - 1];
  --count;
}

ShadowCasterWarnings::Record* ShadowCasterWarnings::Find(const IGeometry* caster) {
  for (unsigned i = 0; i < count; ++i) {
    if (records[i].caster == caster) return &records[i];
  }
  return nullptr;
}

ShadowCasterWarnings::Record* ShadowCasterWarnings::FindOrAdd(const IGeometry* caster) {
  if (Record* record = Find(caster)) return record;
  if (count == capacity) {
    const unsigned grown = std::max(4u, capacity * 2);
    // The old array stays until the copy is done, so a failed allocation loses no record.
    std::unique_ptr<Record[]> larger(new (std::nothrow) Record[grown]);
    if (larger == nullptr) return nullptr;
    std::copy(records.get(), records.get() + count, larger.get());
    records = std::move(larger);
    capacity = grown;
  }
  records[count] = Record{caster, false, 0};
  return &records[count++];
}
