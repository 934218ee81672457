// Resource creation, bindings and draws of the device.
#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/base/DebugOutput.h"
#include "platform/d3d9/D3D9Device.h"
#include "platform/d3d9/D3D9Hooks.h"
#include "platform/d3d9/D3D9IndexBuffer.h"
#include "platform/d3d9/D3D9Texture.h"
#include "platform/d3d9/D3D9VertexBuffer.h"
#include "platform/d3d9/PresentParameters.h"

using d3d9hooks::Arg;
using d3d9hooks::LogCall;
using Call = D3D9Call;
using DeviceState = D3D9DeviceState;

namespace {

// Larger buffers are refused as out of video memory rather than attempted.
constexpr UINT kMaxBufferBytes = 256u << 20;

// Other pools, D3DPOOL_SCRATCH among them, are refused. All three creation methods ask this before
// they allocate anything.
bool ValidPool(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM; }

// Direct3D refuses dynamic usage in the managed pool.
bool ValidBufferUsage(DWORD usage, D3DPOOL pool) {
  // Every usage bit besides these two is an error, not a hint to drop, so a call with
  // D3DUSAGE_POINTS, say, fails.
  if ((usage & ~(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC)) != 0) return false;
  return !((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED);
}

// Direct3D's answer when a resource's memory cannot be had: video memory for the default pool.
HRESULT OutOfMemory(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY; }

UINT VerticesPerPrimitive(D3DPRIMITIVETYPE type) { return type == D3DPT_LINELIST ? 2 : 3; }

}  // namespace

template <class T, class I>
T* D3D9Device::Owned(I* resource) const {
  // The address alone is looked up: a stale pointer is never followed.
  if (resource == nullptr || resources.count(static_cast<const void*>(resource)) == 0) return nullptr;
  // A downcast without a run-time check; it may move the address, which is why the lookup above
  // uses the pointer as it came in.
  return static_cast<T*>(resource);
}

// Takes ownership whatever the outcome. After a failure the caller's raw pointer dangles, so the
// Create methods write it to *out only on success.
HRESULT D3D9Device::Adopt(std::unique_ptr<D3D9Resource> resource, const void* interfaceAddress) {
  // Fetched first, since the move below empties the unique_ptr.
  D3D9Resource* adopted = resource.get();
  try {
    resources.emplace(interfaceAddress, std::move(resource));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;  // the resource went with the failed record
  }
  // Only a recorded resource gets this far, so the failure path above has no device reference to
  // give back.
  adopted->Adopted(interfaceAddress);
  AddRef();
  return D3D_OK;
}

// The map holds the owning pointer, so erasing destroys the resource and the argument dangles on
// return. Interface() has to yield the address Adopt used as the key, or nothing is erased.
void D3D9Device::Forget(D3D9Resource* resource) { resources.erase(resource->Interface()); }

HRESULT D3D9Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  HRESULT hr = Gate(Call::SetTexture);
  D3D9Texture* owned = texture != nullptr ? Owned<D3D9Texture>(texture) : nullptr;
  // Null is valid and unbinds the stage. A texture the application has released can still have a
  // record because another stage binds it; its public count of 0 keeps it from being bound anew.
  if (hr == S_OK && (stage >= kMaxStages || (texture != nullptr && (owned == nullptr || owned->PublicCount() == 0)))) {
    hr = D3DERR_INVALIDCALL;
  }
  if (hr == S_OK) {
    // Bind comes before Unbind so that setting the texture already on this stage never leaves it
    // without a binding in between.
    if (owned != nullptr) owned->Bind();
    if (state.textures[stage] != nullptr) state.textures[stage]->Unbind();
    // Unbinding can end the life of a texture the application has already released, so the slot is
    // overwritten at once and the old pointer is not used again.
    state.textures[stage] = owned;
    if (owned != nullptr) NoteIgnored([&](IgnoredState* out) { return IgnoredTexture(stage, out); });
  }
  LogCall(Call::SetTexture, {stage, Arg(texture)}, hr);
  return hr;
}

// Offset and stride are stored as given, also with a null buffer; Draw checks them against the
// vertex layout and the buffer's length. Streams other than 0 can be bound, but Draw reads stream
// 0 alone.
HRESULT D3D9Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  HRESULT hr = Gate(Call::SetStreamSource);
  D3D9VertexBuffer* owned = buffer != nullptr ? Owned<D3D9VertexBuffer>(buffer) : nullptr;
  if (hr == S_OK && (stream >= kMaxStreams || (buffer != nullptr && (owned == nullptr || owned->PublicCount() == 0)))) {
    hr = D3DERR_INVALIDCALL;
  }
  if (hr == S_OK) {
    if (owned != nullptr) owned->Bind();
    if (state.streams[stream].buffer != nullptr) state.streams[stream].buffer->Unbind();
    state.streams[stream] = {owned, offset, stride};
  }
  LogCall(Call::SetStreamSource, {stream, Arg(buffer), offset, stride}, hr);
  return hr;
}

HRESULT D3D9Device::SetIndices(IDirect3DIndexBuffer9* buffer) {
  // Same order as in SetTexture: gate, ownership, Bind, Unbind, store. Null unbinds, after which
  // DrawIndexedPrimitive refuses any draw that has something to draw.
  HRESULT hr = Gate(Call::SetIndices);
  D3D9IndexBuffer* owned = buffer != nullptr ? Owned<D3D9IndexBuffer>(buffer) : nullptr;
  if (hr == S_OK && buffer != nullptr && (owned == nullptr || owned->PublicCount() == 0)) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK) {
    if (owned != nullptr) owned->Bind();
    if (state.indices != nullptr) state.indices->Unbind();
    state.indices = owned;
  }
  LogCall(Call::SetIndices, {Arg(buffer)}, hr);
  return hr;
}

HRESULT D3D9Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                       HANDLE* sharedHandle) {
  // Cleared before the gate, so the caller finds NULL after every kind of failure.
  if (out != nullptr) *out = nullptr;
  HRESULT hr = Gate(Call::CreateVertexBuffer);
  FvfLayout layout = FvfLayout::FromFvf(fvf);
  // A buffer with a valid vertex format must hold at least one whole vertex: with a layout of 32
  // bytes, a length of 31 fails and 32 passes. An fvf of 0 makes no claim about the content, so
  // any length but 0 will do.
  if (hr == S_OK && (out == nullptr || sharedHandle != nullptr || length == 0 || !ValidPool(pool) ||
                     !ValidBufferUsage(usage, pool) || (fvf != 0 && layout.valid && length < layout.size))) {
    hr = D3DERR_INVALIDCALL;
  }
  // Exactly 268435456 bytes still pass. The answer is the same for every pool, and invalid
  // arguments are reported ahead of it.
  if (hr == S_OK && length > kMaxBufferBytes) hr = D3DERR_OUTOFVIDEOMEMORY;
  if (hr == S_OK) {
    std::unique_ptr<D3D9VertexBuffer> buffer(new (std::nothrow) D3D9VertexBuffer(this, length, usage, pool));
    // Two allocations can fail without throwing: the object itself and the memory inside it. In
    // the second case the unique_ptr destroys the object on leaving the block.
    if (buffer == nullptr || !buffer->Allocated()) hr = OutOfMemory(pool);
    // Taken before the move and as the interface type, because this address becomes the key under
    // which Owned finds the buffer later.
    IDirect3DVertexBuffer9* made = buffer.get();
    if (hr == S_OK) hr = Adopt(std::move(buffer), made);
    if (hr == S_OK) *out = made;
  }
  LogCall(Call::CreateVertexBuffer, {length, usage, fvf, pool, Arg(out), Arg(sharedHandle)}, hr);
  return hr;
}

HRESULT D3D9Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** out, HANDLE* sharedHandle) {
  if (out != nullptr) *out = nullptr;
  HRESULT hr = Gate(Call::CreateIndexBuffer);
  // Only the two index formats are accepted; the draw code relies on the buffer knowing its index
  // size from them.
  if (hr == S_OK && (out == nullptr || sharedHandle != nullptr || length == 0 || !ValidPool(pool) ||
                     !ValidBufferUsage(usage, pool) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))) {
    hr = D3DERR_INVALIDCALL;
  }
  if (hr == S_OK && length > kMaxBufferBytes) hr = D3DERR_OUTOFVIDEOMEMORY;
  if (hr == S_OK) {
    std::unique_ptr<D3D9IndexBuffer> buffer(new (std::nothrow) D3D9IndexBuffer(this, length, usage, format, pool));
    if (buffer == nullptr || !buffer->Allocated()) hr = OutOfMemory(pool);
    IDirect3DIndexBuffer9* made = buffer.get();
    if (hr == S_OK) hr = Adopt(std::move(buffer), made);
    if (hr == S_OK) *out = made;
  }
  LogCall(Call::CreateIndexBuffer, {length, usage, format, pool, Arg(out), Arg(sharedHandle)}, hr);
  return hr;
}

HRESULT D3D9Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** out, HANDLE* sharedHandle) {
  if (out != nullptr) *out = nullptr;
  HRESULT hr = Gate(Call::CreateTexture);
  bool knownFormat = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_DXT1 ||
                     format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
  // The order matters: FullChainLevels is reached only with sides that are neither 0 nor too
  // large. A 256 x 64 texture has a full chain of 9 levels, so 10 are refused.
  if (hr == S_OK &&
      (out == nullptr || sharedHandle != nullptr || width == 0 || height == 0 || width > kMaxSurfaceSide ||
       height > kMaxSurfaceSide || !ValidPool(pool) || (usage & ~D3DUSAGE_DYNAMIC) != 0 || !knownFormat ||
       levels > D3D9Texture::FullChainLevels(width, height))) {
    hr = D3DERR_INVALIDCALL;
  }
  if (hr == S_OK) {
    // 0 asks for the full chain. The argument itself stays untouched, so the log shows what the
    // caller passed.
    UINT levelCount = levels == 0 ? D3D9Texture::FullChainLevels(width, height) : levels;
    std::unique_ptr<D3D9Texture> texture(new (std::nothrow) D3D9Texture(this, usage, format, pool));
    hr = texture == nullptr ? E_OUTOFMEMORY : texture->Allocate(width, height, levelCount);
    // Only running out of memory is translated to the pool's own code; any other error from
    // Allocate goes to the caller as it is.
    if (hr == E_OUTOFMEMORY) hr = OutOfMemory(pool);
    IDirect3DTexture9* made = texture.get();
    // Textures are known by their base interface, the one SetTexture is given.
    if (hr == S_OK) hr = Adopt(std::move(texture), static_cast<IDirect3DBaseTexture9*>(made));
    if (hr == S_OK) *out = made;
  }
  LogCall(Call::CreateTexture, {width, height, levels, usage, format, pool, Arg(out), Arg(sharedHandle)}, hr);
  return hr;
}

// Three answers: D3D_OK to go on, S_FALSE to skip the draw quietly, which both callers turn into
// D3D_OK, or an error. The order decides mixed cases: a wrong type fails even with no primitives,
// an empty draw succeeds even outside a scene, and a draw outside a scene fails even on a lost
// device.
HRESULT D3D9Device::CheckDraw(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount) const {
  if (primitiveType != D3DPT_TRIANGLELIST && primitiveType != D3DPT_LINELIST) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return S_FALSE;  // nothing to draw, and that is fine
  if (!inScene || primitiveCount > FixedCaps(type).MaxPrimitiveCount) return D3DERR_INVALIDCALL;
  if (cooperative != DeviceState::Operational) return S_FALSE;  // a lost device draws nothing
  return D3D_OK;
}

HRESULT D3D9Device::CheckBuffersUnlocked(const char* callName) const {
  auto* vertices = static_cast<D3D9VertexBuffer*>(state.streams[0].buffer);
  auto* indices = static_cast<D3D9IndexBuffer*>(state.indices);
  const char* locked = nullptr;
  // With both locked, only the vertex buffer is named. The index buffer counts for DrawPrimitive
  // as well, though that call reads no indices.
  if (vertices != nullptr && vertices->Data().Locked()) {
    locked = "the vertex buffer on stream 0";
  } else if (indices != nullptr && indices->Data().Locked()) {
    locked = "the index buffer";
  }
  if (locked == nullptr) return D3D_OK;
  char entry[128];
  std::snprintf(entry, sizeof(entry), "Direct3D9: (ERROR) : %s: %s is locked\n", callName, locked);
  OutputDebugStringA(entry);
  return D3DERR_INVALIDCALL;
}

// vertexCount must be at least 1, as the range check subtracts 1 from it unsigned; CheckDraw stops
// empty draws before they get here.
HRESULT D3D9Device::Draw(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const IndexedDraw* indexed,
                         UINT startVertex, UINT vertexCount) {
  const D3D9StreamBinding& stream = state.streams[0];
  FvfLayout layout = FvfLayout::FromFvf(state.fvf);
  if (stream.buffer == nullptr || !layout.valid || stream.stride < layout.size) return D3DERR_INVALIDCALL;
  D3D9BufferData& data = static_cast<D3D9VertexBuffer*>(stream.buffer)->Data();
  // Vertex 0 of the draw, startVertex and vertexCount relative to it.
  int64_t base = static_cast<int64_t>(stream.offset) +
                 (indexed != nullptr ? static_cast<int64_t>(indexed->baseVertexIndex) * stream.stride : 0);
  // With stride 32 and base vertex -4, an offset of 256 gives base 128 and needs no rebasing. An
  // offset of 0 gives -128, which no vertex pointer can express, so base returns to the offset and
  // -4 is added to each index below.
  bool rebased = base < 0;  // a negative base vertex: the indices are rebased on the CPU instead
  if (rebased) base = stream.offset;
  // Every vertex read must lie inside the buffer.
  int64_t first = base + static_cast<int64_t>(startVertex) * stream.stride;
  // The last vertex needs only its layout's bytes, not a full stride. Base 64, stride 32, layout
  // 24, startVertex 2 and 3 vertices give first 128 and end 128 + 64 + 24 = 216, so a buffer of
  // 216 bytes is enough.
  int64_t end = first + static_cast<int64_t>(vertexCount - 1) * stream.stride + layout.size;
  if (first < 0 || end > static_cast<int64_t>(data.Length())) return D3DERR_INVALIDCALL;

  GlDraw draw;
  // The draw only borrows: the state, the buffer data and the scratch indices below must stay
  // unchanged until the renderer returns.
  draw.state = &state;
  draw.layout = layout;
  draw.lines = primitiveType == D3DPT_LINELIST;
  draw.vertices = &data;
  // Fits a UINT: base is not negative here and not beyond end, which the check above holds within
  // the buffer's length.
  draw.vertexBase = static_cast<UINT>(base);
  draw.stride = stream.stride;
  draw.firstVertex = startVertex;
  draw.vertexEnd = startVertex + vertexCount;
  // Both index pointers stay null for an unindexed draw; an indexed one sets exactly one of them.
  draw.indices = nullptr;
  draw.indexSize = 0;
  draw.firstIndex = 0;
  draw.rebasedIndices = nullptr;
  draw.elementCount = primitiveCount * VerticesPerPrimitive(primitiveType);
  if (indexed != nullptr && rebased) {
    try {
      // A member rather than a local, so later draws can reuse its capacity.
      indexScratch.resize(draw.elementCount);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    for (UINT i = 0; i < draw.elementCount; ++i) {
      // Added in 64 bits: raw index 10 with base vertex -4 becomes 6. DrawIndexedPrimitive has
      // already made sure that every sum lies in 0 to 0xFFFFFFFF, so the cast loses nothing.
      indexScratch[i] = static_cast<uint32_t>(indexed->buffer->Index(indexed->startIndex + i) +
                                              static_cast<int64_t>(indexed->baseVertexIndex));
    }
    draw.rebasedIndices = indexScratch.data();
  } else if (indexed != nullptr) {
    // The base vertex is already part of vertexBase, so the indices are used as the buffer holds
    // them.
    draw.indices = &indexed->buffer->Data();
    draw.indexSize = indexed->buffer->IndexSize();
    draw.firstIndex = indexed->startIndex;
  }
  // Only stage 0 supplies a texture; 0 is OpenGL's name for none.
  auto* texture = static_cast<D3D9Texture*>(state.textures[0]);
  draw.texture = texture != nullptr ? texture->GlTexture() : 0;
  draw.textureLevels = texture != nullptr ? texture->GetLevelCount() : 0;
  return renderer->Draw(draw);
}

HRESULT D3D9Device::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) {
  HRESULT hr = Gate(Call::DrawPrimitive);
  if (hr == S_OK) hr = CheckDraw(primitiveType, primitiveCount);
  if (hr == S_OK) hr = CheckBuffersUnlocked("DrawPrimitive");
  if (hr == S_OK) {
    hr =
        Draw(primitiveType, primitiveCount, nullptr, startVertex, primitiveCount * VerticesPerPrimitive(primitiveType));
  } else if (hr == S_FALSE) {
    hr = D3D_OK;
  }
  LogCall(Call::DrawPrimitive, {primitiveType, startVertex, primitiveCount}, hr);
  return hr;
}

HRESULT D3D9Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) {
  HRESULT hr = Gate(Call::DrawIndexedPrimitive);
  if (hr == S_OK) hr = CheckDraw(primitiveType, primitiveCount);
  // Comes after CheckDraw, so an empty draw succeeds without an index buffer.
  if (hr == S_OK && state.indices == nullptr) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK) hr = CheckBuffersUnlocked("DrawIndexedPrimitive");
  if (hr == S_OK) {
    // minVertexIndex and numVertices are hints; the indices themselves are checked.
    auto* buffer = static_cast<D3D9IndexBuffer*>(state.indices);
    // In 64 bits, because startIndex 0xFFFFFFFF plus 3 would wrap to 2 in 32 bits and pass the
    // test.
    uint64_t count = static_cast<uint64_t>(primitiveCount) * VerticesPerPrimitive(primitiveType);
    if (static_cast<uint64_t>(startIndex) + count > buffer->IndexCount()) hr = D3DERR_INVALIDCALL;
    uint32_t smallest = 0;
    uint32_t largest = 0;
    // Scans only a range known to lie inside the buffer. After a failure both values stay 0 and
    // the sums below go unused.
    if (hr == S_OK) buffer->IndexRange(startIndex, static_cast<UINT>(count), &smallest, &largest);
    int64_t lowest = static_cast<int64_t>(smallest) + baseVertexIndex;
    int64_t highest = static_cast<int64_t>(largest) + baseVertexIndex;
    if (hr == S_OK && (lowest < 0 || highest > 0xFFFFFFFFll)) hr = D3DERR_INVALIDCALL;
    if (hr == S_OK) {
      IndexedDraw indexed{buffer, baseVertexIndex, startIndex};
      // With the base vertex in the vertex pointers, the vertices are those the raw indices name.
      bool rebased = static_cast<int64_t>(state.streams[0].offset) +
                         static_cast<int64_t>(baseVertexIndex) * state.streams[0].stride <
                     0;
      // Must agree with the test in Draw, which counts startVertex from the base it picks. Take
      // stride 32, offset 0 and raw indices 4 to 9. Base vertex -4 is rebased, giving vertices 0
      // to 5 from byte 0; base vertex 4 is not, giving 4 to 9 from byte 128.
      uint32_t from = rebased ? static_cast<uint32_t>(lowest) : smallest;
      uint32_t to = rebased ? static_cast<uint32_t>(highest) : largest;
      // Both ends are inclusive, hence the 1: vertices 4 to 9 are 6.
      hr = Draw(primitiveType, primitiveCount, &indexed, from, to - from + 1);
    }
  } else if (hr == S_FALSE) {
    hr = D3D_OK;
  }
  // The base vertex goes through Arg, which extends the sign; a plain int in this list of uint64_t
  // would be a narrowing conversion and not compile.
  LogCall(Call::DrawIndexedPrimitive,
          {primitiveType, Arg(baseVertexIndex), minVertexIndex, numVertices, startIndex, primitiveCount}, hr);
  return hr;
}
