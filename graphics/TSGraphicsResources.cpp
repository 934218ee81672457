// The graphics manager's resource operations: vertex buffers, index buffers,
// textures, the shared position scratch and the shadow-volume buffer's size.
#include <sys/stat.h>

#include <limits>
#include <memory>
#include <new>

#include "core/LogScope.h"
#include "graphics/ResourceCache.h"
#include "graphics/TSGraphics.h"
#include "platform/d3dx/D3DXFvf.h"
#include "platform/d3dx/D3DXTexture.h"

namespace {
constexpr char kLogSource[] = "tsgraphres";

// Vertices of the shadow volume per vertex of a caster: one quad of two
// triangles per silhouette edge.
constexpr unsigned kShadowVerticesPerVertex = 6;

// Tests by division because the product itself could wrap: for a = 6 and b = 1000000000 the limit
// is 4, so the answer is false. A zero b is answered first, which avoids dividing by it.
bool ProductFits(unsigned a, unsigned b) { return b == 0 || a <= std::numeric_limits<UINT>::max() / b; }

// True for whatever stat can find, a directory included, so it does not prove that the file is
// readable.
bool Exists(const String& name) {
  struct stat status;
  return stat(name.GetText(), &status) == 0;
}

// Logs nothing, so CreateTexture can try a second path silently. The texture lives in the default
// pool and must be released before a device reset; RecreateDefaultPoolObjects repeats these same
// arguments when loading it again.
HRESULT LoadTexture(IDirect3DDevice9* device, const String& name, IDirect3DTexture9** texture) {
  return D3DXCreateTextureFromFileExA(device, name.GetText(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                      D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0,
                                      nullptr, nullptr, texture);
}
}  // namespace

// The scratch is shared by the dynamic vertex buffers and never shrinks. Growing it does not carry
// the contents over, and pointers taken from it earlier become invalid, so it must not happen
// between writing positions and reading them.
HRESULT TSGraphics::GrowPositionScratch(unsigned vertexCount, LogScope& scope) {
  if (positionScratchCapacity >= vertexCount) return S_OK;
  // The new array first: when it cannot be had, the dynamic buffers keep the
  // scratch they write through.
  D3DXVECTOR3* grown = new (std::nothrow) D3DXVECTOR3[vertexCount];
  if (grown == nullptr) return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  delete[] positionScratch;
  positionScratch = grown;
  positionScratchCapacity = vertexCount;
  return S_OK;
}

HRESULT TSGraphics::KeepShadowVolumeFor(unsigned vertexCount, LogScope& scope) {
  if (!ProductFits(vertexCount, kShadowVerticesPerVertex)) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  // A caster of 100 vertices asks for 600 here. A volume that is already larger is kept, so
  // creating smaller buffers later costs nothing.
  const unsigned needed = kShadowVerticesPerVertex * vertexCount;
  if (shadowVolumeVB && shadowVolumeVB->GetCount() >= needed) return S_OK;
  // The new buffer before the old one goes, so a failure leaves the old one.
  VB* grown = nullptr;
  // The final false stops MakeVB from sizing a shadow volume for the shadow volume, which would go
  // from 600 to 3600 and onwards. As the buffer is dynamic, this call can also reallocate the
  // position scratch.
  if (scope.CheckResult("-", TS_AT, MakeVB(D3DFVF_XYZ, needed, true, &grown, false)) < 0) return TSE_SUBFUNCTION;
  if (shadowVolumeVB) shadowVolumeVB->Release();
  shadowVolumeVB = grown;
  return S_OK;
}

// A call that fills shadowVolumeVB itself must not size the volume again, so the target's address
// decides.
HRESULT TSGraphics::CreateVB(DWORD fvf, unsigned vertexCount, bool dynamic, VB** out) {
  return MakeVB(fvf, vertexCount, dynamic, out, out != &shadowVolumeVB);
}

HRESULT TSGraphics::MakeVB(DWORD fvf, unsigned vertexCount, bool dynamic, VB** out, bool keepShadowVolume) {
  LogScope scope(this, "CreateVB()");
  if (out == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  VB record;
  record.dynamic = dynamic;
  record.fvf = fvf;
  // Without a vertex format the stride is 1, so vertexCount is then a size in bytes.
  record.stride = fvf != 0 ? D3DXGetFVFVertexSize(fvf) : 1;
  record.vertexCount = vertexCount;
  record.owner = this;
  if (!ProductFits(record.stride, vertexCount)) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);

  // A static buffer owns its position array. For a dynamic one this stays null, because its
  // positions live in the shared scratch.
  std::unique_ptr<D3DXVECTOR3[]> positions;
  if (dynamic) {
    if (FAILED(GrowPositionScratch(vertexCount, scope))) return TSE_SUBFUNCTION;
  } else {
    positions.reset(new (std::nothrow) D3DXVECTOR3[vertexCount]);
    if (positions == nullptr) return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  }

  HRESULT hr = D3DERR_INVALIDCALL;
  if (device) {
    // Managed buffers survive a device reset. Dynamic ones cannot be managed, so they go to the
    // default pool and are released and re-created around the reset.
    hr = device->CreateVertexBuffer(record.stride * vertexCount,
                                    dynamic ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY, fvf,
                                    dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &record.d3dVertexBuffer, nullptr);
  }
  if (scope.CheckResult("IDirect3DDevice9::CreateVertexBuffer() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;

  // The shadow volume grows with the largest caster, whether shadows are on or not.
  if (keepShadowVolume) hr = KeepShadowVolumeFor(vertexCount, scope);
  // Added after the shadow volume, which enters the same list when it grows. That order is what
  // makes the last element this record below.
  if (SUCCEEDED(hr) && FAILED(vertexBuffers.Add(record))) {
    hr = scope.CheckResult("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  }
  if (FAILED(hr)) {
    // The Direct3D buffer exists on every path that gets here, while the positions are still held
    // by the unique_ptr and free themselves.
    record.d3dVertexBuffer->Release();
    return TSE_SUBFUNCTION;
  }
  VB* vb = vertexBuffers.Get(vertexBuffers.GetCount() - 1);
  // Ownership moves once nothing can fail any more.
  vb->positions = positions.release();
  vb->AddRef();
  *out = vb;
  return S_OK;
}

HRESULT TSGraphics::CreateIB(unsigned indexCount, bool dynamic, IB** out) {
  LogScope scope(this, "CreateIB()");
  // The largest count that passes is 2147483647; one more would make the byte size wrap to 0.
  if (out == nullptr || !ProductFits(indexCount, sizeof(uint16_t)))
    return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  IB record;
  record.dynamic = dynamic;
  record.indexCount = indexCount;
  record.owner = this;

  // The trailing parentheses zero the indices. This copy refills the Direct3D buffer after a
  // reset, so it must hold defined values even before the first write.
  std::unique_ptr<uint16_t[]> indices(new (std::nothrow) uint16_t[indexCount]());
  if (indices == nullptr) return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  // Left-over indices form no triangle: 7 indices give 2.
  const unsigned triangleCount = indexCount / 3;
  std::unique_ptr<TriangleInfo[]> triangles(new (std::nothrow) TriangleInfo[triangleCount]);
  if (triangles == nullptr) return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  // Open edges until the first Unlock links them, so nothing reads a
  // neighbour that does not exist.
  for (unsigned t = 0; t < triangleCount; ++t) {
    triangles[t] = TriangleInfo{0, {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}}};
  }

  HRESULT hr = D3DERR_INVALIDCALL;
  if (device) {
    // Static index buffers are in the default pool too, unlike static vertex buffers, so a reset
    // re-creates all of them from the indices copy.
    hr = device->CreateIndexBuffer(2 * indexCount, dynamic ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY,
                                   D3DFMT_INDEX16, D3DPOOL_DEFAULT, &record.d3dIndexBuffer, nullptr);
  }
  if (scope.CheckResult("IDirect3DDevice9::CreateIndexBuffer() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;

  if (FAILED(indexBuffers.Add(record))) {
    record.d3dIndexBuffer->Release();
    return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  }
  IB* ib = indexBuffers.Get(indexBuffers.GetCount() - 1);
  ib->indices = indices.release();
  ib->triangles = triangles.release();
  ib->AddRef();
  *out = ib;
  return S_OK;
}

// Each call loads the file and adds a new entry, even for a name that is already in the list.
HRESULT TSGraphics::CreateTexture(const String& fileName, Texture** out) {
  LogScope scope(this, "CreateTexture()");
  if (out == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  Texture record;
  record.owner = this;
  // The record keeps the path that finally loaded, because a reset loads from it without searching
  // again.
  record.name = fileName;
  HRESULT hr = device ? LoadTexture(device, record.name, &record.d3dTexture) : D3DERR_INVALIDCALL;
  if (FAILED(hr)) {
    // Textures are looked up in the data folder second, silently.
    record.name = "./data/" + fileName;
    hr = device ? LoadTexture(device, record.name, &record.d3dTexture) : D3DERR_INVALIDCALL;
  }
  if (FAILED(hr)) {
    // D3DX answers the same for a missing file as for a damaged one; say which it is.
    String message("Texture '");
    message.Append(fileName);
    // Reported as missing when neither path exists. If one does, the message says that loading
    // failed, as it also does when there is no device.
    if (!Exists(fileName) && !Exists(record.name)) {
      message.Append("' : file not found (looked for '").Append(fileName).Append("' and '").Append(record.name);
      message.Append("')");
    } else {
      message.Append("' : loading failed");
    }
    if (scope.CheckResult(message, TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  }
  if (FAILED(textures.Add(record))) {
    record.d3dTexture->Release();
    return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  }
  Texture* texture = textures.Get(textures.GetCount() - 1);
  texture->AddRef();
  *out = texture;
  return S_OK;
}

HRESULT TSGraphics::DisableTexture(unsigned stage) {
  // The remembered texture is cleared whatever the stage, and even without a device.
  CurrentResources().texture = nullptr;
  if (device == nullptr) return D3DERR_INVALIDCALL;
  return device->SetTexture(stage, nullptr);
}
