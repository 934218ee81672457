// The engine's skeletal model: a skinned mesh driven by a bone hierarchy and
// blended key-frame animations, skinned on the processor every frame and
// always a shadow caster. The loaded data live in a shared ModelSkelMeta, so
// a clone costs one small allocation.
#pragma once

#include <cstdint>

#include "core/IModel.h"
#include "core/List.h"
#include "core/ObjectImpl.h"
#include "platform/d3dx/D3DXMath.h"

class IGraphics;
class LogScope;
class ModelSkelMeta;

// The entries of the two destructors cite this header.
constexpr char kModelSkelHeader[] = __FILE__;

// An item of the playing list or of the re-trigger queue.
struct PlayingAnimation {
  uint32_t animId;
  float remaining;  // seconds left (playing list only)
  float weight;
  float normalizedWeight;  // recomputed by every Update
};

// An animation id is never twice in one list, so it identifies an item.
template <>
inline bool ListElementMatches<PlayingAnimation>(const PlayingAnimation& stored, const PlayingAnimation& wanted) {
  return stored.animId == wanted.animId;
}

class ModelSkel final : public ObjectImpl<ModelSkel, IModel> {
 public:
  ModelSkel(const ModelSkel&) = delete;
  ModelSkel& operator=(const ModelSkel&) = delete;

  const String& GetClassName() override;
  HRESULT Clone(IObject** out) override;
  HRESULT Update(float elapsedSeconds) override;
  HRESULT Render() override;
  HRESULT SendCommand(DWORD command, DWORD argument) override;
  HRESULT GetCreationParams(String* type, String* command) override;
  HRESULT GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) override;
  bool IsShadowCaster() override { return true; }
  HRESULT AddAnimation(unsigned animationId, float weight) override;
  bool IsAnimationActive(unsigned animationId) override;
  HRESULT SetMatrix(D3DXMATRIX world) override;
  HRESULT GetMatrix(D3DXMATRIX* out) override;
  HRESULT GetBuffers(GeometryBuffers* out) override;

  // Creates the meta and runs the loader the type names; takes over the
  // caller's graphics reference only on success.
  HRESULT Init(const String& type, const String& command, IGraphics* graphics);

  ModelSkelMeta* GetMeta() const { return meta; }
  List<PlayingAnimation>& GetPlayingAnimations() { return playingAnimations; }
  List<PlayingAnimation>& GetRetriggerQueue() { return retriggerQueue; }

  // The device validation that the first skeletal model to draw runs, once
  // per process: pending while true.
  static bool& ValidationPending();
  // The bone-state buffer that every instance's Update shares, in records,
  // and the number of instances alive.
  static uint32_t GetBoneStateCapacity();
  static uint32_t GetLiveCount();

 private:
  friend class ObjectImpl<ModelSkel, IModel>;
  template <class Model>
  friend HRESULT CloneModel(LogScope& scope, const char* sourceFile, const Model& original, IObject** out);
  friend HRESULT CreateModelSkel(const String& type, const String& command, IGraphics* graphics, IObject** out);
  ModelSkel();
  ~ModelSkel();
  // A new instance with no reference yet; NULL when memory runs out.
  static ModelSkel* New();

  ModelSkelMeta* meta = nullptr;
  IGraphics* graphics = nullptr;
  D3DXMATRIX worldMatrix;
  D3DXVECTOR3 boundingBoxMin{0, 0, 0};
  D3DXVECTOR3 boundingBoxMax{0, 0, 0};
  List<PlayingAnimation> playingAnimations;
  List<PlayingAnimation> retriggerQueue;
};
