// The per-frame work of a skeletal model: animation timing, sampling and
// blending, the hierarchy, skinning into the vertex buffer, and drawing.
#include <algorithm>
#include <cstring>

#include "core/LogScope.h"
#include "graphics/VB.h"
#include "models/ModelRendering.h"
#include "models/ModelSkel.h"
#include "models/ModelSkelBoneStates.h"
#include "models/ModelSkelMeta.h"
#include "models/SkelAnimation.h"

namespace {

constexpr char kLogSource[] = "modelskel";
// The box starts inside out, minimum at 1e38 and maximum at -1e38, so the first skinned vertex
// replaces both ends. With no vertices it stays inside out.
constexpr float kEmptyBox = 1e38f;

// Called back with meta as the context, so index must be below the material count passed in the
// ModelDraw. There may be fewer textures than materials; a material past the last texture gets a
// null one.
ModelBatch SkelBatch(const void* context, unsigned index) {
  const ModelSkelMeta* meta = static_cast<const ModelSkelMeta*>(context);
  const SkelMaterial& record = meta->materials[index];
  Texture* texture = index < meta->textureCount ? meta->textures[index] : nullptr;
  return ModelBatch{&record.material,   texture,           record.firstVertex,
                    record.vertexCount, record.firstIndex, record.indexCount};
}

// The first match wins, so a second request for the same animation is ignored. The result points
// at the queued item and must be used before the queue is cleared.
const PlayingAnimation* FindRequest(List<PlayingAnimation>& queue, uint32_t animId) {
  for (unsigned i = 0; i < queue.GetCount(); ++i) {
    if (queue.Get(i)->animId == animId) return queue.Get(i);
  }
  return nullptr;
}

}  // namespace

// Opens its log scope only to report: an Update allocates nothing.
HRESULT ModelSkel::Update(float elapsedSeconds) {
  for (unsigned i = 0; i < playingAnimations.GetCount();) {
    PlayingAnimation& item = *playingAnimations.Get(i);
    item.remaining -= elapsedSeconds;
    if (item.remaining <= 0.0f) {
      const PlayingAnimation* request = FindRequest(retriggerQueue, item.animId);
      if (request == nullptr) {
        playingAnimations.Remove(item);
        continue;  // index i now holds the next item
      }
      item.weight = request->weight;
      // A restart discards the overshoot: with 0.01 s remaining and a step of 0.03 s, remaining
      // drops to -0.02 and is then set to the full duration, so this frame samples at time 0.
      item.remaining = meta->animations[item.animId].duration;
    }
    ++i;
  }
  // A request lasts for one Update: those whose animation did not expire this time are dropped
  // too.
  retriggerQueue.Clear();

  // In double: a float sum of large weights overflows (every share 0), and the
  // reciprocal of a sum of tiny ones does (every share infinite).
  double sum = 0.0;
  for (unsigned i = 0; i < playingAnimations.GetCount(); ++i) {
    PlayingAnimation& item = *playingAnimations.Get(i);
    item.normalizedWeight = item.weight;
    sum += item.weight;
  }
  if (sum > 0.0) {
    for (unsigned i = 0; i < playingAnimations.GetCount(); ++i) {
      PlayingAnimation& item = *playingAnimations.Get(i);
      item.normalizedWeight = static_cast<float>(item.weight / sum);
    }
  }

  const uint32_t boneCount = meta->boneCount;
  BoneState* states = BoneStateBuffer::buffer;
  // BlendAnimation takes an accumulatedWeight of 0 for a bone's first contribution, and
  // CalculateBoneState takes it for a bone left unanimated, so nothing may remain from the
  // buffer's previous use.
  std::memset(states, 0, sizeof(BoneState) * boneCount);
  for (unsigned i = 0; i < playingAnimations.GetCount(); ++i) {
    const PlayingAnimation& item = *playingAnimations.Get(i);
    const SkelAnimation& animation = meta->animations[item.animId];
    // remaining counts down, so a 2 s animation with 0.5 s left is sampled at 1.5 s.
    BlendAnimation(animation, animation.duration - item.remaining, item.normalizedWeight, states, boneCount);
  }
  CalculateBoneStates(meta->bones.get(), meta->boneWalkOrder.get(), boneCount, states);

  boundingBoxMin = D3DXVECTOR3(kEmptyBox, kEmptyBox, kEmptyBox);
  boundingBoxMax = D3DXVECTOR3(-kEmptyBox, -kEmptyBox, -kEmptyBox);
  VB* vertexBuffer = meta->vertexBuffer;
  void* data = nullptr;
  D3DXVECTOR3* positions = nullptr;
  HRESULT hr = vertexBuffer->Lock(&data, &positions);
  if (FAILED(hr)) {
    LogScope scope(this, "Update()");
    return scope.Fail("-", TS_AT, hr);
  }
  // The smaller count keeps skinning from reading past the model's vertices or writing past the
  // buffer.
  const uint32_t count = std::min<uint32_t>(vertexBuffer->GetCount(), meta->vertexCount);
  SkinVertices(meta->vertices.get(), count, meta->influences.get(), states, static_cast<ModelVertex*>(data), positions,
               &boundingBoxMin, &boundingBoxMax);
  hr = vertexBuffer->Unlock();
  if (FAILED(hr)) {
    LogScope scope(this, "Update()");
    return scope.Fail("-", TS_AT, hr);
  }
  return S_OK;
}

HRESULT ModelSkel::Render() {
  LogScope scope(this, "Render()");
  const ModelDraw draw{graphics,   &worldMatrix, meta->vertexBuffer,  meta->indexBuffer, meta->materialCount,
                       &SkelBatch, meta,         &ValidationPending()};
  return RenderModel(scope, kLogSource, draw);
}
