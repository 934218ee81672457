// What the reading stage of a Cal3D model collects before packing: the
// records the readers delivered, in the order of the description's lines.
// Whatever is still held here when it goes is freed with it, on every path.
#pragma once

#include <cstdint>
#include <memory>

#include "core/List.h"
#include "core/String.h"
#include "models/Cal3DRecords.h"

class Cal3DScratch {
 public:
  Cal3DScratch() = default;
  Cal3DScratch(const Cal3DScratch&) = delete;
  Cal3DScratch& operator=(const Cal3DScratch&) = delete;
  ~Cal3DScratch();

  // Each takes over the record; a failed list addition frees it and returns
  // E_OUTOFMEMORY, so no later id can shift.
  HRESULT AddAnimation(SkelAnimation* animation);
  HRESULT AddMaterial(SkelMaterial* material);
  HRESULT AddSubMesh(Cal3DSubmesh* subMesh);

  // Frees every record and empties the lists.
  void Clear();

  String currentPath;
  uint32_t lineNumber = 1;
  uint32_t meshCount = 0;
  List<SkelAnimation*> animations;
  List<SkelMaterial*> materials;
  List<Cal3DSubmesh*> subMeshes;

  // Left by the packing for the index buffer.
  std::unique_ptr<uint16_t[]> packedIndices;
  uint32_t indexTotal = 0;
  uint32_t subMeshTotal = 0;
};
