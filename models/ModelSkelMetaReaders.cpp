// The Cal3D binary readers of the skeletal model's meta.
#include <cstring>

#include "models/Cal3DReader.h"
#include "models/ModelSkelMeta.h"

namespace {

constexpr char kLogSource[] = "modelcal3d";
constexpr uint32_t kMaxBones = 65535;
constexpr uint32_t kMaxBoneNameLength = 256;
// The smallest records the counts of a file announce.
constexpr uint64_t kMinBoneBytes = 68;
// A 4-byte bone id and a 4-byte key count.
constexpr uint64_t kTrackHeaderBytes = 8;
// The six 32-bit values that LoadCal3DMesh reads in one go.
constexpr uint64_t kSubMeshHeaderBytes = 24;
// Three 32-bit vertex indices.
constexpr uint64_t kFaceBytes = 12;

HRESULT InvalidCall(LogScope& scope) { return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG); }

// A stored colour's four bytes read as one A8R8G8B8 value: the first byte is
// blue and the third red.
D3DCOLORVALUE ExpandColour(const uint8_t bytes[4]) {
  // Maps 0 to 255 onto 0 to 1: the bytes 0, 51, 255, 255 give red 1, green 0.2, blue 0 and alpha
  // 1.
  constexpr float kScale = 1.0f / 255.0f;
  return D3DCOLORVALUE{bytes[2] * kScale, bytes[1] * kScale, bytes[0] * kScale, bytes[3] * kScale};
}

}  // namespace

// Reads the bones one after another, each of variable length because of its name and its child
// list. The outputs are set before the bones are read, so after a failure they may describe a
// partly filled array and must not be used.
HRESULT ModelSkelMeta::LoadCal3DSkeleton(const String& file, std::unique_ptr<SkelBone[]>* bones, uint32_t* boneCount) {
  LogScope scope(nullptr, "ModelSkelMeta::LoadCal3DSkeleton()");
  if (bones == nullptr || boneCount == nullptr) return InvalidCall(scope);

  Cal3DReader reader(scope);
  HRESULT hr = reader.Open(file, "CSF");
  if (hr < 0) return hr;

  uint32_t count = 0;
  if (reader.Read(&count, sizeof count) < 0) return TSE_SUBFUNCTION;
  if (count > kMaxBones) return reader.Fail(String("Number of bones = ").AppendNumber(count));
  // The minimum is a bone with an empty name and no children: 4 bytes of name length, 28 for each
  // of the two transforms, 4 for the parent and 4 for the child count make 68.
  if (reader.CheckBacked(count, kMinBoneBytes) < 0) return TSE_SUBFUNCTION;
  if (!AllocateArray(bones, count)) return reader.OutOfMemory();
  *boneCount = count;

  for (uint32_t i = 0; i < count; ++i) {
    SkelBone& bone = (*bones)[i];
    int32_t nameLength = 0;
    if (reader.Read(&nameLength, sizeof nameLength) < 0) return TSE_SUBFUNCTION;
    // Taken as unsigned, a negative length is too long as well; skipping it
    // runs past the end of the file.
    const uint32_t skipped = static_cast<uint32_t>(nameLength);
    // Only a warning, because the name is skipped and not stored; bones are referred to by number.
    if (skipped > kMaxBoneNameLength) scope.Log(LogType::Warning, "Too long bone name", TS_AT);
    if (reader.Skip(skipped) < 0) return TSE_SUBFUNCTION;

    // The reads follow the file's field order and fill the record directly. The parent is not
    // tested here: PackArrays checks the hierarchy once all the bones are known.
    if (reader.Read(&bone.translation, sizeof bone.translation) < 0 ||
        reader.Read(&bone.rotation, sizeof bone.rotation) < 0 ||
        reader.Read(&bone.translationBoneSpace, sizeof bone.translationBoneSpace) < 0 ||
        reader.Read(&bone.rotationBoneSpace, sizeof bone.rotationBoneSpace) < 0 ||
        reader.Read(&bone.parent, sizeof bone.parent) < 0) {
      return TSE_SUBFUNCTION;
    }

    uint32_t childCount = 0;
    if (reader.Read(&childCount, sizeof childCount) < 0) return TSE_SUBFUNCTION;
    if (reader.CheckBacked(childCount, sizeof(int32_t)) < 0) return TSE_SUBFUNCTION;
    // Filled through a local and handed to the bone only when complete, so childCount never
    // announces children that were not read.
    std::unique_ptr<int32_t[]> children;
    if (!AllocateArray(&children, childCount)) return reader.OutOfMemory();
    if (reader.Read(children.get(), sizeof(int32_t) * childCount) < 0) return TSE_SUBFUNCTION;
    bone.children = std::move(children);
    bone.childCount = childCount;
    // Tested against the full count and not against i, since a child may stand later in the file
    // than its parent.
    for (uint32_t c = 0; c < childCount; ++c) {
      if (static_cast<uint32_t>(bone.children[c]) >= count)
        return scope.Fail("Too big (or negative) child ID", TS_AT, E_FAIL);
    }
  }
  return S_OK;
}

// The number of keys is known only after the last track, so each track's keys first go into a
// block of their own and are then joined into one array. A track finds its keys by firstKey and
// keyCount: counts of 3, 0 and 5 give first keys 0, 3 and 3, and 8 keys in all.
HRESULT ModelSkelMeta::LoadCal3DAnimation(const String& file, SkelAnimation* animation) {
  LogScope scope(nullptr, "ModelSkelMeta::LoadCal3DAnimation()");
  if (animation == nullptr) return InvalidCall(scope);

  Cal3DReader reader(scope);
  HRESULT hr = reader.Open(file, "CAF");
  if (hr < 0) return hr;

  if (reader.Read(&animation->duration, sizeof animation->duration) < 0) return TSE_SUBFUNCTION;
  // Negated so that a NaN duration fails too.
  if (!(animation->duration >= 0.0f)) return scope.Fail("Negative animation duration", TS_AT, E_FAIL);

  uint32_t trackCount = 0;
  if (reader.Read(&trackCount, sizeof trackCount) < 0) return TSE_SUBFUNCTION;
  if (trackCount == 0) return reader.Fail("No Tracks in this animation");
  if (reader.CheckBacked(trackCount, kTrackHeaderBytes) < 0) return TSE_SUBFUNCTION;
  if (!AllocateArray(&animation->tracks, trackCount)) return reader.OutOfMemory();
  animation->trackCount = trackCount;

  std::unique_ptr<KeyBlock[]> blocks;
  if (!AllocateArray(&blocks, trackCount)) return reader.OutOfMemory();
  uint64_t keyTotal = 0;
  for (uint32_t k = 0; k < trackCount; ++k) {
    SkelTrack& track = animation->tracks[k];
    if (reader.Read(&track.boneId, sizeof track.boneId) < 0) return TSE_SUBFUNCTION;
    // Only the sign can be judged here, as the description may name the skeleton after the
    // animation; PackArrays tests the upper end. It also refuses a track without keys, which this
    // reader accepts.
    if (track.boneId < 0) return scope.Fail("Negative bone ID", TS_AT, E_FAIL);
    int32_t keyCount = 0;
    if (reader.Read(&keyCount, sizeof keyCount) < 0) return TSE_SUBFUNCTION;
    // A negative count, or a total the key indices cannot reach, is no array
    // that could ever be allocated.
    if (keyCount < 0 || keyTotal + static_cast<uint64_t>(keyCount) > INT32_MAX) return reader.OutOfMemory();
    if (reader.CheckBacked(static_cast<uint64_t>(keyCount), sizeof(SkelKeyFrame)) < 0) return TSE_SUBFUNCTION;
    KeyBlock& block = blocks[k];
    if (!AllocateArray(&block.keys, static_cast<size_t>(keyCount))) return reader.OutOfMemory();
    block.count = keyCount;
    if (reader.Read(block.keys.get(), sizeof(SkelKeyFrame) * static_cast<size_t>(keyCount)) < 0) {
      return TSE_SUBFUNCTION;
    }
    track.keyCount = keyCount;
    track.firstKey = static_cast<int32_t>(keyTotal);
    keyTotal += static_cast<uint64_t>(keyCount);
  }

  std::unique_ptr<SkelKeyFrame[]> keys;
  if (!AllocateArray(&keys, static_cast<size_t>(keyTotal))) return reader.OutOfMemory();
  size_t next = 0;
  // The blocks are joined in track order, the order in which firstKey was counted. Empty ones add
  // nothing and are passed over.
  for (uint32_t k = 0; k < trackCount; ++k) {
    if (blocks[k].count == 0) continue;
    std::memcpy(&keys[next], blocks[k].keys.get(), sizeof(SkelKeyFrame) * static_cast<size_t>(blocks[k].count));
    next += static_cast<size_t>(blocks[k].count);
    blocks[k].keys.reset();
  }
  animation->keys = std::move(keys);
  animation->keyCount = static_cast<uint32_t>(keyTotal);
  return S_OK;
}

// Reads each submesh in file order: header, vertices with their influences, springs, faces. Vertex
// and influence numbers stay local to the submesh, starting at 0, until PackArrays shifts them.
// The count goes to the caller before any submesh is read, so it means nothing after a failure.
HRESULT ModelSkelMeta::LoadCal3DMesh(const String& file, uint32_t* subMeshCount,
                                     std::unique_ptr<Cal3DSubmesh[]>* subMeshes) {
  LogScope scope(nullptr, "ModelSkelMeta::LoadCal3DMesh()");
  if (subMeshCount == nullptr || subMeshes == nullptr) return InvalidCall(scope);

  Cal3DReader reader(scope);
  HRESULT hr = reader.Open(file, "CMF");
  if (hr < 0) return hr;

  if (reader.Read(subMeshCount, sizeof *subMeshCount) < 0) return TSE_SUBFUNCTION;
  const uint32_t count = *subMeshCount;
  if (count == 0) return reader.Fail("No SubMeshes");
  if (reader.CheckBacked(count, kSubMeshHeaderBytes) < 0) return TSE_SUBFUNCTION;
  if (!AllocateArray(subMeshes, count)) return reader.OutOfMemory();

  for (uint32_t i = 0; i < count; ++i) {
    Cal3DSubmesh& subMesh = (*subMeshes)[i];
    uint32_t header[6];  // material, vertices, faces, level of detail, springs, texture maps
    if (reader.Read(header, sizeof header) < 0) return TSE_SUBFUNCTION;
    // Not tested here, because the materials may follow later in the description; PackArrays
    // compares it with their number.
    subMesh.materialId = static_cast<int32_t>(header[0]);
    const uint32_t vertexCount = header[1];
    const uint32_t faceCount = header[2];
    const uint32_t springCount = header[4];
    const uint32_t mapCount = header[5];
    if (mapCount > 1) reader.Warn(String().AppendNumber(mapCount).Append(" TexCoords by vertex, only take the first"));

    // A submesh with springs stores 4 more bytes per vertex, and one without stores none, so this
    // decides both the minimum size here and the skip at the end of each vertex.
    const uint64_t springWeightBytes = springCount > 0 ? 4 : 0;
    // 36 bytes are position 12, normal 12, 8 skipped and 4 for the influence count; each texture
    // map adds 8. One map and springs make at least 48 bytes per vertex.
    if (reader.CheckBacked(vertexCount, 36 + 8 * static_cast<uint64_t>(mapCount) + springWeightBytes) < 0) {
      return TSE_SUBFUNCTION;
    }
    if (!AllocateArray(&subMesh.vertices.vertices, vertexCount)) return reader.OutOfMemory();
    subMesh.vertices.count = vertexCount;

    // The influence count differs from vertex to vertex and the total shows only at the end, hence
    // one block per vertex, merged below.
    std::unique_ptr<InfluenceBlock[]> blocks;
    if (!AllocateArray(&blocks, vertexCount)) return reader.OutOfMemory();
    uint64_t influenceTotal = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
      SkelVertex& vertex = subMesh.vertices.vertices[v];
      if (reader.Read(&vertex.position, sizeof vertex.position) < 0 ||
          reader.Read(&vertex.normal, sizeof vertex.normal) < 0 || reader.Skip(8) < 0) {
        return TSE_SUBFUNCTION;
      }
      // Takes the first pair of coordinates and skips the others: with 3 maps, 16 bytes. Without
      // the test, mapCount - 1 would wrap when there is no map.
      if (mapCount > 0) {
        if (reader.Read(&vertex.u, sizeof vertex.u) < 0 || reader.Read(&vertex.v, sizeof vertex.v) < 0 ||
            reader.Skip(8 * (static_cast<uint64_t>(mapCount) - 1)) < 0) {
          return TSE_SUBFUNCTION;
        }
      }
      uint32_t influenceCount = 0;
      if (reader.Read(&influenceCount, sizeof influenceCount) < 0) return TSE_SUBFUNCTION;
      if (reader.CheckBacked(influenceCount, sizeof(SkelInfluence)) < 0) return TSE_SUBFUNCTION;
      InfluenceBlock& block = blocks[v];
      if (!AllocateArray(&block.influences, influenceCount)) return reader.OutOfMemory();
      block.count = influenceCount;
      if (reader.Read(block.influences.get(), sizeof(SkelInfluence) * influenceCount) < 0) return TSE_SUBFUNCTION;
      if (influenceTotal + influenceCount > UINT32_MAX) return reader.OutOfMemory();
      // Counts from the start of this submesh: influence counts of 2, 1 and 3 give 0, 2 and 3.
      vertex.firstInfluence = static_cast<uint32_t>(influenceTotal);
      vertex.influenceCount = influenceCount;
      influenceTotal += influenceCount;
      if (springCount > 0 && reader.Skip(4) < 0) return TSE_SUBFUNCTION;
    }

    InfluenceBlock& merged = subMesh.influences;
    if (!AllocateArray(&merged.influences, static_cast<size_t>(influenceTotal))) return reader.OutOfMemory();
    merged.count = static_cast<uint32_t>(influenceTotal);
    size_t next = 0;
    // Vertex order again, so that each firstInfluence set above points at its own block in the
    // merged array.
    for (uint32_t v = 0; v < vertexCount; ++v) {
      if (blocks[v].count == 0) continue;
      std::memcpy(&merged.influences[next], blocks[v].influences.get(), sizeof(SkelInfluence) * blocks[v].count);
      next += blocks[v].count;
    }
    blocks.reset();

    // Spring records take 16 bytes each and are not used, but the faces come after them, so they
    // must be stepped over.
    if (reader.Skip(16 * static_cast<uint64_t>(springCount)) < 0) return TSE_SUBFUNCTION;

    // Three indices per face must still be countable in 32 bits.
    if (faceCount > UINT32_MAX / 3) return reader.OutOfMemory();
    if (reader.CheckBacked(faceCount, kFaceBytes) < 0) return TSE_SUBFUNCTION;
    const uint32_t indexCount = faceCount * 3;
    if (!AllocateArray(&subMesh.indices.indices, indexCount)) return reader.OutOfMemory();
    subMesh.indices.count = indexCount;
    if (reader.Read(subMesh.indices.indices.get(), sizeof(int32_t) * indexCount) < 0) return TSE_SUBFUNCTION;
    // The indices are still local, so this submesh's own vertex count is the limit. PackArrays
    // adds its offsets without another test and relies on this one. The cast makes a negative
    // index fail as well, and the backward scan reports the last bad index.
    for (uint32_t k = indexCount; k-- > 0;) {
      const int32_t index = subMesh.indices.indices[k];
      if (static_cast<uint32_t>(index) >= vertexCount)
        return reader.Fail(String("bad index of vertex : ").AppendNumber(static_cast<int>(index)));
    }
  }
  return S_OK;
}

// Reads three colours, the specular power and the first texture name. The name is stored with path
// in front, ready for CreateResources to open.
HRESULT ModelSkelMeta::LoadCal3DMaterial(const String& file, const String& path, SkelMaterial* material) {
  LogScope scope(nullptr, "ModelSkelMeta::LoadCal3DMaterial()");
  if (material == nullptr) return InvalidCall(scope);

  Cal3DReader reader(scope);
  HRESULT hr = reader.Open(file, "CRF");
  if (hr < 0) return hr;

  uint8_t colour[4];
  if (reader.Read(colour, sizeof colour) < 0) return TSE_SUBFUNCTION;
  material->material.Ambient = ExpandColour(colour);
  if (reader.Read(colour, sizeof colour) < 0) return TSE_SUBFUNCTION;
  material->material.Diffuse = ExpandColour(colour);
  if (reader.Read(colour, sizeof colour) < 0) return TSE_SUBFUNCTION;
  material->material.Specular = ExpandColour(colour);
  if (reader.Read(&material->material.Power, sizeof material->material.Power) < 0) return TSE_SUBFUNCTION;
  // The file has no emissive colour, so it is set to black with zero alpha.
  material->material.Emissive = D3DCOLORVALUE{0, 0, 0, 0};

  uint32_t mapCount = 0;
  if (reader.Read(&mapCount, sizeof mapCount) < 0) return TSE_SUBFUNCTION;
  // Cleared first, so a material without a map ends with null, which CreateResources takes as no
  // texture.
  material->textureFile.reset();
  if (mapCount == 0) return S_OK;
  if (mapCount > 1) reader.Warn(String().AppendNumber(mapCount).Append(" textures, only take the first"));

  int32_t nameLength = 0;
  if (reader.Read(&nameLength, sizeof nameLength) < 0) return TSE_SUBFUNCTION;
  // The stored length counts the name's terminating zero, so it is at least 1.
  if (nameLength <= 0)
    return reader.Fail(String("Bad length of texture name : ").AppendNumber(static_cast<int>(nameLength)));
  if (reader.CheckBacked(static_cast<uint64_t>(nameLength), 1) < 0) return TSE_SUBFUNCTION;

  const size_t pathLength = path.GetLength();
  const size_t length = static_cast<size_t>(nameLength);
  std::unique_ptr<char[]> name;
  // With a path of 7 characters and a stored length of 8, the buffer has 16 bytes and the name
  // starts at offset 7. The path is copied without a terminator; the zero comes from the file.
  if (!AllocateArray(&name, pathLength + length + 1)) return reader.OutOfMemory();
  std::memcpy(name.get(), path.GetText(), pathLength);
  // The material owns the buffer before the name is read into it, so after a failed read
  // textureFile may hold an unfinished name; ReadDescription then drops the whole material.
  material->textureFile = std::move(name);
  char* stored = material->textureFile.get() + pathLength;
  if (reader.Read(stored, length) < 0) return TSE_SUBFUNCTION;
  // CreateResources makes a String from this text, which would read past the buffer if no zero
  // ended it. A zero before the last byte is accepted and simply shortens the name.
  if (std::memchr(stored, 0, length) == nullptr) return reader.Fail("Texture name without terminating zero");
  return S_OK;
}
