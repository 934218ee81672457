// Which shadow casters the manager has warned about, so that a fault lasting
// many frames writes one log entry instead of one per frame and light. Only a
// caster that was warned about takes a record, made the first time; nothing
// is allocated per frame. The manager forgets a caster when it leaves the
// geometry list, so a new object at a reused address starts afresh.
#pragma once

#include <cstdint>
#include <memory>

class IGeometry;

class ShadowCasterWarnings {
 public:
  // The lights a caster's volumes are built for, each a bit of the records.
  static constexpr unsigned kLightCount = 32;

  // True when the caster was not yet reported for a world matrix without
  // inverse; it then counts as reported.
  bool FirstWithoutInverse(const IGeometry* caster);
  // Marks the caster's volume for the light (below kLightCount) truncated;
  // true when none of its volumes was truncated before.
  bool FirstTruncated(const IGeometry* caster, unsigned light);
  // The caster's volume for the light fits again.
  void Fits(const IGeometry* caster, unsigned light);
  // The light is switched off: no volume is built for it any more, so none
  // of its truncations may keep another light's from being reported.
  void LightOff(unsigned light);
  void Forget(const IGeometry* caster);

 private:
  struct Record {
    const IGeometry* caster;
    bool withoutInverse;
    uint32_t truncatedLights;
  };

  Record* Find(const IGeometry* caster);
  // NULL when no record can be made: the caller then warns again next time.
  Record* FindOrAdd(const IGeometry* caster);

  std::unique_ptr<Record[]> records;
  unsigned count = 0;
  unsigned capacity = 0;
};
