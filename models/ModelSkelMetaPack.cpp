// Packing a Cal3D model: the submeshes grouped by material into merged
// arrays, then the index buffer, the vertex buffer and the textures.
#include <cstring>

#include "graphics/IB.h"
#include "graphics/IGraphics.h"
#include "graphics/Texture.h"
#include "graphics/VB.h"
#include "models/Cal3DScratch.h"
#include "models/ModelSkelMeta.h"
#include "models/SkelAnimation.h"
#include "platform/d3d9/Direct3D9.h"

namespace {

constexpr char kLogSource[] = "modelcal3d";

HRESULT LogFailure(LogScope& scope, const String& message) {
  scope.Log(LogType::Error, message, TS_AT);
  return E_FAIL;
}

}  // namespace

// Validates the ids first, because everything after uses them as array indices unchecked. Then it
// groups the submeshes by material, shifts their local numbers to merged ones and moves the data
// into this meta, emptying the scratch lists on the way. The grouping must come before the
// shifting, since the shifts depend on the final order.
HRESULT ModelSkelMeta::PackArrays(LogScope& scope, Cal3DScratch* scratch) {
  List<Cal3DSubmesh*>& subMeshes = scratch->subMeshes;
  const uint32_t subMeshCount = subMeshes.GetCount();
  const uint32_t materialTotal = scratch->materials.GetCount();
  // Kept apart because the list is cleared below, before CreateResources logs the number.
  scratch->subMeshTotal = subMeshCount;

  if (boneCount == 0 || subMeshCount == 0 || materialTotal == 0) {
    return LogFailure(scope, "Incomplete Cal3D Model Loaded");
  }
  if (scratch->animations.GetCount() == 0) scope.Log(LogType::Warning, "No animation for the model", TS_AT);

  for (uint32_t i = 0; i < subMeshCount; ++i) {
    // The cast folds two tests into one: -1 becomes 4294967295 and fails like any id that is too
    // large.
    if (static_cast<uint32_t>((*subMeshes.Get(i))->materialId) >= materialTotal) return E_FAIL;
  }
  // Both loops run from the end, so among several bad bones the message names the last.
  for (uint32_t i = subMeshCount; i-- > 0;) {
    const InfluenceBlock& block = (*subMeshes.Get(i))->influences;
    for (uint32_t j = block.count; j-- > 0;) {
      const int32_t bone = block.influences[j].boneId;
      if (static_cast<uint32_t>(bone) >= boneCount) {
        return LogFailure(scope, String("Bad index of bone : ").AppendNumber(static_cast<int>(bone)));
      }
    }
  }
  // The sampler indexes bone states by the tracks' bone ids and reads a key
  // of every track, so both are checked here, where the skeleton is known.
  for (uint32_t a = 0; a < scratch->animations.GetCount(); ++a) {
    const SkelAnimation& animation = **scratch->animations.Get(a);
    for (uint32_t t = 0; t < animation.trackCount; ++t) {
      const SkelTrack& track = animation.tracks[t];
      if (static_cast<uint32_t>(track.boneId) >= boneCount) {
        return LogFailure(scope, String("Bad index of bone in an animation track : ").AppendNumber(track.boneId));
      }
      if (track.keyCount <= 0) {
        return LogFailure(scope, String("No key in the animation track of bone : ").AppendNumber(track.boneId));
      }
    }
  }

  // Grouping by material: a selection with exchanges, so each material's
  // submeshes end up contiguous and in material order.
  uint32_t position = 0;
  // Submeshes a, b, c, d with materials 1, 0, 1, 0 become b, a, c, d and then b, d, c, a. The
  // order inside a material may change, as c and a show, which does no harm because the shifts are
  // computed afterwards.
  for (uint32_t m = 0; m < materialTotal; ++m) {
    SkelMaterial& material = **scratch->materials.Get(m);
    material.indexCount = 0;
    material.vertexCount = 0;
    for (uint32_t j = position; j < subMeshCount; ++j) {
      if (static_cast<uint32_t>((*subMeshes.Get(j))->materialId) != m) continue;
      if (j != position) std::swap(*subMeshes.Get(j), *subMeshes.Get(position));
      const Cal3DSubmesh& subMesh = **subMeshes.Get(position);
      material.indexCount += subMesh.indices.count;
      material.vertexCount += subMesh.vertices.count;
      ++position;
    }
  }
  // Running sums over the groups: index counts of 30, 0 and 12 give first indices 0, 30 and 30, so
  // a material without submeshes gets an empty range.
  for (uint32_t m = 0; m < materialTotal; ++m) {
    SkelMaterial& material = **scratch->materials.Get(m);
    material.firstIndex = 0;
    material.firstVertex = 0;
    if (m > 0) {
      const SkelMaterial& previous = **scratch->materials.Get(m - 1);
      material.firstIndex = previous.firstIndex + previous.indexCount;
      material.firstVertex = previous.firstVertex + previous.vertexCount;
    }
  }

  // 64-bit sums, so that they cannot wrap before the limits below are tested.
  uint64_t vertexTotal = 0;
  uint64_t influenceTotal = 0;
  uint64_t indexTotal = 0;
  // The totals still exclude the current submesh while its numbers are shifted. After a first
  // submesh of 100 vertices and 250 influences, index 5 of the second becomes 105 and
  // firstInfluence 7 becomes 257.
  for (uint32_t k = 0; k < subMeshCount; ++k) {
    Cal3DSubmesh& subMesh = **subMeshes.Get(k);
    for (uint32_t i = 0; i < subMesh.indices.count; ++i)
      subMesh.indices.indices[i] += static_cast<int32_t>(vertexTotal);
    for (uint32_t v = 0; v < subMesh.vertices.count; ++v) {
      subMesh.vertices.vertices[v].firstInfluence += static_cast<uint32_t>(influenceTotal);
    }
    vertexTotal += subMesh.vertices.count;
    influenceTotal += subMesh.influences.count;
    indexTotal += subMesh.indices.count;
    // Indices past 0xFFFF would wrap in the 16-bit index buffer.
    if (vertexTotal > kMaxSkelVertices) {
      return LogFailure(scope, "Too much vertices for the IB (NumVertices>0xFFFF)");
    }
  }
  if (influenceTotal > UINT32_MAX || indexTotal > UINT32_MAX) return E_OUTOFMEMORY;

  uint32_t roots = 0;
  // Counted in a pass of its own so that the array gets its exact size before the second pass
  // fills it.
  for (uint32_t b = 0; b < boneCount; ++b) roots += bones[b].parent == -1 ? 1 : 0;
  if (roots == 0) return LogFailure(scope, "No root bone in the skeleton");
  if (!AllocateArray(&rootBones, roots)) return E_OUTOFMEMORY;
  rootBoneCount = roots;
  for (uint32_t b = 0, r = 0; b < boneCount; ++b) {
    if (bones[b].parent == -1) rootBones[r++] = b;
  }
  std::unique_ptr<uint32_t[]> walkScratch;
  if (!AllocateArray(&boneWalkOrder, boneCount) || !AllocateArray(&walkScratch, 2 * static_cast<size_t>(boneCount))) {
    return E_OUTOFMEMORY;
  }
  int32_t badBone = 0;
  if (!BuildBoneWalkOrder(bones.get(), boneCount, rootBones.get(), rootBoneCount, boneWalkOrder.get(),
                          walkScratch.get(), &badBone)) {
    // A failed walk may leave the order half written, so it is dropped.
    boneWalkOrder.reset();
    return LogFailure(scope, String("Bad hierarchy of the skeleton at bone : ").AppendNumber(badBone));
  }

  const uint32_t animationTotal = scratch->animations.GetCount();
  if (!AllocateArray(&animations, animationTotal)) return E_OUTOFMEMORY;
  animationCount = animationTotal;
  for (uint32_t a = 0; a < animationTotal; ++a) {
    // A reference to the list's own entry, so that setting it to null after the delete leaves no
    // freed pointer in the list before Clear.
    SkelAnimation*& record = *scratch->animations.Get(a);
    animations[a] = std::move(*record);
    delete record;
    record = nullptr;
  }
  scratch->animations.Clear();

  // All three arrays are allocated before the first submesh is deleted, so running out of memory
  // cannot strike halfway through the copying.
  if (!AllocateArray(&scratch->packedIndices, static_cast<size_t>(indexTotal)) ||
      !AllocateArray(&vertices, static_cast<size_t>(vertexTotal)) ||
      !AllocateArray(&influences, static_cast<size_t>(influenceTotal))) {
    return E_OUTOFMEMORY;
  }
  scratch->indexTotal = static_cast<uint32_t>(indexTotal);
  vertexCount = static_cast<uint32_t>(vertexTotal);
  influenceCount = static_cast<uint32_t>(influenceTotal);
  uint16_t* nextIndex = scratch->packedIndices.get();
  SkelVertex* nextVertex = vertices.get();
  SkelInfluence* nextInfluence = influences.get();
  // Must visit the submeshes in the order of the shifting loop, or the shifted numbers would point
  // into another submesh's data. Narrowing the indices loses nothing: at most 0xFFFF vertices make
  // 0xFFFE the largest index.
  for (uint32_t k = 0; k < subMeshCount; ++k) {
    Cal3DSubmesh*& subMesh = *subMeshes.Get(k);
    for (uint32_t i = 0; i < subMesh->indices.count; ++i) {
      *nextIndex++ = static_cast<uint16_t>(subMesh->indices.indices[i]);
    }
    // memcpy requires valid pointers even for zero bytes, so an empty block skips the copy; the
    // influences do the same.
    if (subMesh->vertices.count > 0) {
      std::memcpy(nextVertex, subMesh->vertices.vertices.get(), sizeof(SkelVertex) * subMesh->vertices.count);
    }
    if (subMesh->influences.count > 0) {
      std::memcpy(nextInfluence, subMesh->influences.influences.get(),
                  sizeof(SkelInfluence) * subMesh->influences.count);
    }
    nextVertex += subMesh->vertices.count;
    nextInfluence += subMesh->influences.count;
    delete subMesh;
    subMesh = nullptr;
  }
  subMeshes.Clear();

  if (!AllocateArray(&materials, materialTotal)) return E_OUTOFMEMORY;
  materialCount = materialTotal;
  // The records move only now because the grouping wrote their ranges while they were in the
  // scratch. Their order is kept, so a submesh's materialId still selects the right one.
  for (uint32_t m = 0; m < materialTotal; ++m) {
    SkelMaterial*& record = *scratch->materials.Get(m);
    materials[m] = std::move(*record);
    delete record;
    record = nullptr;
  }
  scratch->materials.Clear();
  return S_OK;
}

// Needs the results of PackArrays: the packed indices and their total from the scratch, the vertex
// and material counts from this meta.
HRESULT ModelSkelMeta::CreateResources(LogScope& scope, Cal3DScratch* scratch, IGraphics* graphics) {
  if (scope.CheckResult("-", TS_AT, graphics->CreateIB(scratch->indexTotal, false, &indexBuffer)) < 0) {
    return TSE_SUBFUNCTION;
  }
  void* data = nullptr;
  unsigned short* copy = nullptr;
  // Lock hands out two areas, and both must hold the indices before Unlock reads them.
  if (scope.CheckResult("-", TS_AT, indexBuffer->Lock(&data, &copy)) < 0) return TSE_SUBFUNCTION;
  const size_t indexBytes = sizeof(uint16_t) * scratch->indexTotal;
  if (indexBytes > 0) {
    std::memcpy(data, scratch->packedIndices.get(), indexBytes);
    std::memcpy(copy, scratch->packedIndices.get(), indexBytes);
  }
  // Unlocking builds the shadow connectivity: a model without it fails.
  if (scope.CheckResult("-", TS_AT, indexBuffer->Unlock()) < 0) return TSE_SUBFUNCTION;
  scratch->packedIndices.reset();

  scope.Log(LogType::Info, String("Infos of the Cal3D model : ").Append(file), TS_AT);
  String line;
  line.AppendNumber(scratch->meshCount).Append(" meshes (").AppendNumber(scratch->subMeshTotal);
  // Each face contributed exactly three indices, so the division has no remainder.
  line.Append(" submeshes) with ").AppendNumber(scratch->indexTotal / 3).Append(" tris & ").AppendNumber(vertexCount);
  line.Append(" verts (").AppendNumber(influenceCount).Append(" influences)");
  scope.Log(LogType::Info, line, TS_AT);
  line = "";
  line.AppendNumber(boneCount).Append(" bones with ").AppendNumber(rootBoneCount).Append(" root bone(s)");
  scope.Log(LogType::Info, line, TS_AT);
  line = "";
  line.AppendNumber(animationCount).Append(" animations and ").AppendNumber(materialCount).Append(" materials");
  scope.Log(LogType::Info, line, TS_AT);

  // The format holds a position and a normal per vertex, without texture coordinates.
  if (scope.CheckResult("-", TS_AT, graphics->CreateVB(D3DFVF_XYZ | D3DFVF_NORMAL, vertexCount, true, &vertexBuffer)) <
      0) {
    return TSE_SUBFUNCTION;
  }
  // Parallel to materials: entry k is the texture of material k, which is why a material without a
  // texture keeps its slot instead of being left out.
  if (!AllocateArray(&textures, materialCount)) return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  textureCount = materialCount;
  for (uint32_t k = 0; k < materialCount; ++k) {
    if (materials[k].textureFile == nullptr) continue;
    if (scope.CheckResult("-", TS_AT, graphics->CreateTexture(String(materials[k].textureFile.get()), &textures[k])) <
        0) {
      return TSE_SUBFUNCTION;
    }
    // The name has served once the texture exists. After a failure the remaining names stay with
    // their materials and go with them.
    materials[k].textureFile.reset();
  }
  return S_OK;
}
