// Loading a scene model from a 3DS file: one material record per material,
// every vertex of every mesh in one static vertex buffer with smooth normals,
// every face in one static index buffer sorted by material, and one texture
// per textured material.
#include "models/Model3ds.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/LogScope.h"
#include "graphics/IB.h"
#include "graphics/IGraphics.h"
#include "graphics/Texture.h"
#include "graphics/VB.h"
#include "models/ModelRendering.h"
#include "models/ModelSceneBuild.h"
#include "models/ModelSceneMeta.h"
#include "platform/file3ds/File3ds.h"

namespace {

// The name comes into play through the logging calls of this source; nothing in the loader reads
// it directly.
constexpr char kLogSource[] = "model3ds";
// This limits a count, not an index: 65535 vertices use the indices 0 to 65534.
constexpr uint32_t kMaxVertices = 0xFFFF;  // every vertex must be reachable by a 16-bit index

D3DCOLORVALUE Opaque(const color3ds& c) { return D3DCOLORVALUE{c.r, c.g, c.b, 1.0f}; }

// A toolkit record handed out by index, released on every path.
struct MeshRecord {
  // The record is declared inside the loop body, so each mesh is released before the next is
  // fetched, and on early returns too.
  ~MeshRecord() { RelMeshObj3ds(&mesh); }
  mesh3ds* mesh = nullptr;
};
struct MaterialRecord {
  ~MaterialRecord() { ReleaseMaterial3ds(&material); }
  material3ds* material = nullptr;
};

// One run of the loader over one file: the toolkit's file and database, the
// material names and the face groups live until the run ends.
class SceneLoad {
 public:
  SceneLoad(ModelSceneMeta& meta, LogScope& scope, IGraphics* graphics)
      : meta(meta), scope(scope), graphics(graphics) {}
  // Frees what belongs to the run; the buffers, materials and textures already stored in meta stay
  // there, also after a failure. The database goes before the file it was created from.
  ~SceneLoad() {
    names.reset();
    groups.reset();
    ReleaseDatabase3ds(&db);
    CloseFile3ds(file);
  }
  SceneLoad(const SceneLoad&) = delete;
  SceneLoad& operator=(const SceneLoad&) = delete;

  // Meant for one call per object: the totals are added up from zero, so a second call would count
  // every mesh twice.
  HRESULT Run();

 private:
  // A failed toolkit step is logged by Print3DSErrors.
  static HRESULT Toolkit() { return Print3DSErrors() < 0 ? E_FAIL : S_OK; }

  HRESULT Open();
  HRESULT ReadMaterials();
  HRESULT CountMeshes();
  HRESULT CreateBuffers();
  HRESULT FillMeshes();
  HRESULT AddGroups(const mesh3ds& mesh, uint32_t vertexBase, uint32_t faceBase);
  void LogInfos();
  HRESULT Finish();

  ModelSceneMeta& meta;
  LogScope& scope;
  IGraphics* graphics;
  file3ds* file = nullptr;
  database3ds* db = nullptr;
  // names[i] belongs to meta.materials[i]; face groups refer to their material by this name.
  std::unique_ptr<String[]> names;
  std::unique_ptr<FaceGroup[]> groups;
  // groupCount is the size of the groups array, fixed by the counting pass; groupsAdded is how
  // many entries are filled so far.
  uint32_t groupCount = 0;
  uint32_t groupsAdded = 0;
  uint32_t meshCount = 0;
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  // vertices and indexMemory point into the locked buffers and are valid until Finish unlocks
  // them. positions and indices are the system-memory copies kept alongside.
  ModelVertex* vertices = nullptr;
  D3DXVECTOR3* positions = nullptr;
  uint16_t* indexMemory = nullptr;
  uint16_t* indices = nullptr;
};

// The order is fixed: counting gives the sizes for the buffers, filling writes the faces in file
// order, and sorting needs all of them before Finish can compute normals. The first failing step
// ends the run with its result.
HRESULT SceneLoad::Run() {
  HRESULT hr;
  if (FAILED(hr = Open()) || FAILED(hr = ReadMaterials()) || FAILED(hr = CountMeshes())) return hr;
  // The limit is on the sum over all meshes, because they share one vertex buffer: two meshes of
  // 40000 and 30000 vertices are refused although each would fit alone. Passing this test is what
  // lets FillMeshes narrow indices to 16 bits.
  if (vertexCount > kMaxVertices) {
    scope.Log(LogType::Error, "Too much vertices for the IB (NumVertices>0xFFFF)", TS_AT);
    return E_FAIL;
  }
  // Buffers of no vertices cannot be made; a file with nothing to draw is no model.
  if (vertexCount == 0) {
    scope.Log(LogType::Error, "No vertices for the VB (NumVertices==0)", TS_AT);
    return E_FAIL;
  }
  if (FAILED(hr = CreateBuffers()) || FAILED(hr = FillMeshes())) return hr;
  // The faces are read in file order from the copy and written in material order to the locked
  // buffer, so source and target do not overlap.
  hr = SortFacesByMaterial(names.get(), meta.materials.get(), meta.materialCount, groups.get(), groupsAdded, indices,
                           faceCount, indexMemory);
  if (FAILED(hr)) {
    // Only E_FAIL gets an entry here; other failures, such as lack of memory, are passed on as
    // they are.
    if (hr == E_FAIL) scope.CheckResult("Assertion Failed", TS_AT, E_FAIL);
    return hr;
  }
  groups.reset();
  LogInfos();
  return Finish();
}

// The toolkit's results are not returned by these calls but kept in its error state, so that state
// is checked after each step before the next one uses what it made.
HRESULT SceneLoad::Open() {
  file = OpenFile3ds(meta.file.GetText(), "r");
  if (FAILED(Toolkit())) return E_FAIL;
  InitDatabase3ds(&db);
  if (FAILED(Toolkit())) return E_FAIL;
  CreateDatabase3ds(file, db);
  return Toolkit();
}

HRESULT SceneLoad::ReadMaterials() {
  const unsigned count = GetMaterialCount3ds(db);
  // There is at least one record, so names[0] exists for meshes without material groups even when
  // the file defines no material.
  const unsigned records = count ? count : 1;
  meta.materials.reset(new (std::nothrow) SceneMaterial[records]());
  names.reset(new (std::nothrow) String[records]);
  if (meta.materials == nullptr || names == nullptr) return E_OUTOFMEMORY;
  // Set only once both arrays exist, so the new count does not run ahead of the records.
  meta.materialCount = records;
  if (count == 0) {
    names[0] = "TSDefaultMaterial";
    D3DMATERIAL9& m = meta.materials[0].material;
    m.Diffuse = D3DCOLORVALUE{0.8f, 0.8f, 0.8f, 1.0f};
    m.Ambient = D3DCOLORVALUE{0.3f, 0.3f, 0.3f, 1.0f};
    m.Specular = D3DCOLORVALUE{0.7f, 0.7f, 0.7f, 1.0f};
    m.Emissive = D3DCOLORVALUE{0, 0, 0, 0};
    m.Power = 1.0f;
    return S_OK;
  }
  for (unsigned i = 0; i < count; ++i) {
    MaterialRecord record;
    GetMaterialByIndex3ds(db, i, &record.material);
    if (FAILED(Toolkit())) return E_FAIL;
    const material3ds& source = *record.material;
    names[i] = source.name.c_str();
    SceneMaterial& target = meta.materials[i];
    target.material.Diffuse = Opaque(source.diffuse);
    target.material.Ambient = Opaque(source.ambient);
    target.material.Specular = Opaque(source.specular);
    target.material.Emissive = D3DCOLORVALUE{0, 0, 0, 0};
    target.material.Power = source.shininess;
    // Kept whole: a shortened name would load another file, or none.
    target.textureName = source.textureName.c_str();
    // The assignments give no result to test, so a copy that came out shorter than its source is
    // taken as a failed allocation.
    if (names[i].GetLength() != source.name.size() || target.textureName.GetLength() != source.textureName.size()) {
      return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

// First of two passes over the meshes: it only adds up sizes, so that each buffer can be created
// once at its final size.
HRESULT SceneLoad::CountMeshes() {
  meshCount = GetMeshCount3ds(db);
  for (unsigned i = 0; i < meshCount; ++i) {
    MeshRecord record;
    GetMeshByIndex3ds(db, i, &record.mesh);
    if (FAILED(Toolkit())) return E_FAIL;
    vertexCount += static_cast<uint32_t>(record.mesh->vertexarray.size());
    faceCount += static_cast<uint32_t>(record.mesh->facearray.size());
    // Must follow the same rule as AddGroups. Meshes with 2, 0 and 1 material groups need 2 + 1 +
    // 1 = 4 entries.
    groupCount += record.mesh->matarray.empty() ? 1 : static_cast<uint32_t>(record.mesh->matarray.size());
  }
  return S_OK;
}

// On success both buffers are left locked; they stay so through filling and sorting until Finish.
HRESULT SceneLoad::CreateBuffers() {
  // A static buffer has a positions array of its own, which remains for the shadow code; a dynamic
  // one would hand out the scratch shared with other buffers.
  HRESULT hr = graphics->CreateVB(kModelVertexFvf, vertexCount, false, &meta.vertexBuffer);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = graphics->CreateIB(3 * faceCount, false, &meta.indexBuffer))) return hr;
  void* vertexMemory = nullptr;
  void* indexData = nullptr;
  hr = meta.vertexBuffer->Lock(&vertexMemory, &positions);
  if (scope.CheckResult("VB::Lock() failed", TS_AT, hr) < 0) return hr;
  hr = meta.indexBuffer->Lock(&indexData, &indices);
  if (scope.CheckResult("IB::Lock() failed", TS_AT, hr) < 0) return hr;
  if (vertexMemory == nullptr || positions == nullptr || indexData == nullptr || indices == nullptr) {
    scope.CheckResult("Assertion Failed", TS_AT, E_FAIL);
    return E_FAIL;
  }
  vertices = static_cast<ModelVertex*>(vertexMemory);
  indexMemory = static_cast<uint16_t*>(indexData);
  groups.reset(new (std::nothrow) FaceGroup[groupCount]);
  if (groups == nullptr) return E_OUTOFMEMORY;
  // The box starts inside out, so the first vertex replaces both corners: after (2, -1, 5) alone,
  // minimum and maximum are both (2, -1, 5).
  meta.boundingBoxMin = D3DXVECTOR3(1.0e38f, 1.0e38f, 1.0e38f);
  meta.boundingBoxMax = -meta.boundingBoxMin;
  return S_OK;
}

// Second pass: joins the meshes by shifting their numbers. If mesh 0 has 8 vertices and 12 faces,
// face 0 of mesh 1 with corners 0, 1, 2 is stored at indices[36] to indices[38] as 8, 9, 10.
HRESULT SceneLoad::FillMeshes() {
  uint32_t vertexBase = 0, faceBase = 0;
  for (unsigned i = 0; i < meshCount; ++i) {
    MeshRecord record;
    GetMeshByIndex3ds(db, i, &record.mesh);
    if (FAILED(Toolkit())) return E_FAIL;
    const mesh3ds& mesh = *record.mesh;
    // The database does not change between the passes; this keeps every
    // write inside the buffers even if it did.
    if (mesh.vertexarray.size() > vertexCount - vertexBase || mesh.facearray.size() > faceCount - faceBase) {
      scope.CheckResult("Assertion Failed", TS_AT, E_FAIL);
      return E_FAIL;
    }
    D3DXVECTOR3& low = meta.boundingBoxMin;
    D3DXVECTOR3& high = meta.boundingBoxMax;
    for (size_t k = 0; k < mesh.vertexarray.size(); ++k) {
      const point3ds& p = mesh.vertexarray[k];
      const D3DXVECTOR3 position(p.x, p.y, p.z);
      // The zero normal is a placeholder; smooth normals need every face, so Finish writes the
      // vertices again.
      vertices[vertexBase + k] = ModelVertex{position, D3DXVECTOR3(0, 0, 0)};
      positions[vertexBase + k] = position;
      if (p.x < low.x) low.x = p.x;
      if (p.y < low.y) low.y = p.y;
      if (p.z < low.z) low.z = p.z;
      if (p.x > high.x) high.x = p.x;
      if (p.y > high.y) high.y = p.y;
      if (p.z > high.z) high.z = p.z;
    }
    // The reader guarantees each vertex number is below the mesh's count.
    for (size_t j = 0; j < mesh.facearray.size(); ++j) {
      const face3ds& face = mesh.facearray[j];
      uint16_t* entry = indices + 3 * (faceBase + j);
      // The cast loses nothing: the shifted number is below vertexCount, which Run has limited to
      // 0xFFFF.
      entry[0] = static_cast<uint16_t>(vertexBase + face.v1);
      entry[1] = static_cast<uint16_t>(vertexBase + face.v2);
      entry[2] = static_cast<uint16_t>(vertexBase + face.v3);
    }
    // Called before the bases advance, since the groups need the start of this mesh, not of the
    // next.
    const HRESULT hr = AddGroups(mesh, vertexBase, faceBase);
    if (FAILED(hr)) return hr;
    vertexBase += static_cast<uint32_t>(mesh.vertexarray.size());
    faceBase += static_cast<uint32_t>(mesh.facearray.size());
  }
  return S_OK;
}

// Turns the mesh's material groups into entries numbered for the joined buffers, which is the form
// the sort works on.
HRESULT SceneLoad::AddGroups(const mesh3ds& mesh, uint32_t vertexBase, uint32_t faceBase) {
  const uint32_t meshGroups = mesh.matarray.empty() ? 1 : static_cast<uint32_t>(mesh.matarray.size());
  if (meshGroups > groupCount - groupsAdded) {
    scope.CheckResult("Assertion Failed", TS_AT, E_FAIL);
    return E_FAIL;
  }
  for (uint32_t g = 0; g < meshGroups; ++g) {
    FaceGroup& group = groups[groupsAdded++];
    const bool whole = mesh.matarray.empty();
    // A mesh without groups is drawn wholly with the first material.
    group.materialName = whole ? names[0] : String(mesh.matarray[g].name.c_str());
    // A half-open range covering the whole mesh, not just the vertices this group uses: 8 vertices
    // from base 8 give 8 to 16.
    group.firstVertex = vertexBase;
    group.endVertex = vertexBase + static_cast<uint32_t>(mesh.vertexarray.size());
    group.faceCount = static_cast<uint32_t>(whole ? mesh.facearray.size() : mesh.matarray[g].faceindex.size());
    // An empty group still gets one element, so null can only mean a failed allocation.
    group.faceIds.reset(new (std::nothrow) uint32_t[group.faceCount ? group.faceCount : 1]);
    if (group.faceIds == nullptr) return E_OUTOFMEMORY;
    for (uint32_t k = 0; k < group.faceCount; ++k) {
      // Face numbers are local to the mesh in the file: face 3 of a mesh whose faces start at 12
      // becomes 15.
      group.faceIds[k] = faceBase + (whole ? k : mesh.matarray[g].faceindex[k]);
    }
  }
  return S_OK;
}

void SceneLoad::LogInfos() {
  scope.Log(LogType::Info, String("Infos of the 3DS model : ") + meta.file, TS_AT);
  // Four numbers of up to 10 digits and 42 other characters come to 82, well within the array.
  char text[256];
  std::snprintf(text, sizeof text, "%u materials for %u meshes with %u tris & %u verts", meta.materialCount, meshCount,
                faceCount, vertexCount);
  scope.Log(LogType::Info, text, TS_AT);
  const D3DXVECTOR3& low = meta.boundingBoxMin;
  const D3DXVECTOR3& high = meta.boundingBoxMax;
  // "%f" writes every digit of a float: a sign, up to FLT_MAX_10_EXP + 1
  // digits before the point, the point and six after. The top of the box
  // starts at -1.0e38f, printed with 38 digits, and only grows: a negative top
  // has fewer digits than the largest float, a positive one no sign.
  constexpr size_t kLowChars = 1 + (FLT_MAX_10_EXP + 1) + 1 + 6;
  constexpr size_t kHighChars = kLowChars - 1;
  // The sizeof of the literal already counts the terminator: 20 + 3 * 47 + 3 * 46 = 299 bytes.
  char box[sizeof "vMin(,,) - vMax(,,)" + 3 * kLowChars + 3 * kHighChars];
  std::snprintf(box, sizeof box, "vMin(%f,%f,%f) - vMax(%f,%f,%f)", low.x, low.y, low.z, high.x, high.y, high.z);
  scope.Log(LogType::Info, box, TS_AT);
}

// Everything that touches the locked memory comes before the two Unlock calls, after which
// vertices and indexMemory must not be used.
HRESULT SceneLoad::Finish() {
  // The copy holds the sorted order that the device draws.
  std::memcpy(indices, indexMemory, sizeof(uint16_t) * 3 * faceCount);
  std::unique_ptr<D3DXVECTOR3[]> normals(new (std::nothrow) D3DXVECTOR3[vertexCount]);
  if (normals == nullptr) return E_OUTOFMEMORY;
  ComputeSmoothNormals(positions, vertexCount, indices, faceCount, normals.get());
  for (uint32_t v = 0; v < vertexCount; ++v) vertices[v] = ModelVertex{positions[v], normals[v]};

  HRESULT hr = meta.vertexBuffer->Unlock();
  if (scope.CheckResult("-", TS_AT, hr) < 0) return hr;
  hr = meta.indexBuffer->Unlock();
  if (scope.CheckResult("-", TS_AT, hr) < 0) return hr;
  names.reset();

  // Entries start as null and stay so for materials without a texture, which keeps textures[i]
  // matched to materials[i].
  meta.textures.reset(new (std::nothrow) Texture*[meta.materialCount]());
  if (meta.textures == nullptr) return E_OUTOFMEMORY;
  // Set before the loop, so that if a texture fails to load, those already created are still
  // covered by the count and the rest are null.
  meta.textureCount = meta.materialCount;
  for (uint32_t i = 0; i < meta.materialCount; ++i) {
    const String& name = meta.materials[i].textureName;
    if (name.GetLength() == 0) continue;
    if (FAILED(hr = graphics->CreateTexture(name, &meta.textures[i]))) return hr;
  }
  return S_OK;
}

}  // namespace

// Turns the toolkit's pending errors into one log entry and E_FAIL, or returns S_OK when there are
// none. The list ends at the record whose errorId is 0.
HRESULT Print3DSErrors() {
  LogScope scope(nullptr, "Print3DSErrors()");
  if (!ftkerr3ds) return S_OK;
  const ErrRec3ds* errors = ReturnErrorList3ds();
  // The error flag can be set with an empty list; that is logged too, and the call still fails.
  if (errors[0].errorId == 0) scope.Log(LogType::Error, "No registred error", TS_AT);
  String message("3DSError(s) : ");
  for (const ErrRec3ds* error = errors; error->errorId != 0; ++error) {
    if (error != errors) message.Append("\n");
    message.Append(error->desc);
  }
  scope.Log(LogType::Error, message, TS_AT);
  // Without this the same errors would be reported again by the next check.
  ClearErrList3ds();
  return E_FAIL;
}

HRESULT ModelSceneMeta::Load3DS(const String& fileName, IGraphics* graphics) {
  LogScope scope(nullptr, "ModelSceneMeta::Load3DS()");
  if (graphics == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  D3DXMatrixIdentity(&initialMatrix);
  type = "3ds";
  // Set before the run, because Open and LogInfos take the file name from here.
  file = fileName;
  HRESULT hr;
  {
    // The inner block ends the loader's life before the last error check, so errors raised while
    // the database and file are released are caught as well.
    SceneLoad load(*this, scope, graphics);
    hr = load.Run();
    scope.CheckResult(String("Error while loading the Model ") + file, TS_AT, hr);
  }
  // Errors from a failed step were already printed and cleared during the run, so that step's own
  // result is normally returned below; an error left over here fails the load even if the run
  // succeeded.
  if (scope.CheckResult("-", TS_AT, Print3DSErrors()) < 0) return TSE_SUBFUNCTION;
  return hr;
}
