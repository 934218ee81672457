/*
 * Builds, loads, clones and destroys skeletal model instances, and keeps the lists of their
 * animations. Init picks the loader by type name and fills the meta, which the animation calls and
 * GetBuffers dereference without a test, so it must be set before them. Constructor and destructor
 * keep a process-wide count of live instances, which decides when the shared bone-state buffer
 * goes. AddAnimation only edits the two lists; Update recomputes the normalised weights.
 */
#include "models/ModelSkel.h"

#include <cstdlib>
#include <new>

#include "core/LogScope.h"
#include "graphics/IGraphics.h"
#include "models/ModelFactory.h"
#include "models/ModelInstance.h"
#include "models/ModelSkelBoneStates.h"
#include "models/ModelSkelMeta.h"

namespace {

constexpr char kLogSource[] = "modelskel";

bool IsSkelType(const String& type) { return type == "cal3d" || type == "md5"; }

}  // namespace

HRESULT CreateModelSkel(const String& type, const String& command, IGraphics* graphics, IObject** out) {
  LogScope scope(nullptr, "CreateModelSkel()");
  return CreateModel(scope, kLogSource, IsSkelType(type), &ModelSkel::New, type, command, graphics, out);
}

ModelSkel* ModelSkel::New() { return new (std::nothrow) ModelSkel(); }

ModelSkel::ModelSkel() {
  D3DXMatrixIdentity(&worldMatrix);
  ++BoneStateBuffer::liveModels;
}

ModelSkel::~ModelSkel() {
  ReleaseModelMeta("ModelSkel", kModelSkelHeader, meta);
  meta = nullptr;
  // With two models alive, the first destructor leaves the count at 1 and the buffer in place; the
  // second reaches 0 and frees it.
  if (--BoneStateBuffer::liveModels == 0) BoneStateBuffer::Free();
  LeaveGraphics(graphics, this);
}

HRESULT ModelSkel::Init(const String& type, const String& command, IGraphics* graphicsManager) {
  LogScope scope(this, "Init()");
  static constexpr ModelLoader<ModelSkelMeta> kLoaders[] = {{"cal3d", &ModelSkelMeta::LoadCal3D},
                                                            {"md5", &ModelSkelMeta::LoadMD5}};
  if (LoadModelMeta(scope, kLogSource, kLoaders, type, command, graphicsManager, &meta) < 0) return TSE_SUBFUNCTION;
  worldMatrix = meta->initialMatrix;
  // The new buffer is made before the old one goes, so a failed growth
  // leaves the live models the buffer they were sized for.
  if (!BoneStateBuffer::Reserve(meta->boneCount)) return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  // Stored only after the last step that can fail, so a failed Init leaves the reference with the
  // caller.
  graphics = graphicsManager;
  return S_OK;
}

bool& ModelSkel::ValidationPending() {
  // A local static gives one flag for the whole process; it is returned by reference so that the
  // caller can clear it.
  static bool pending = true;
  return pending;
}

uint32_t ModelSkel::GetBoneStateCapacity() { return BoneStateBuffer::capacity; }

uint32_t ModelSkel::GetLiveCount() { return BoneStateBuffer::liveModels; }

const String& ModelSkel::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "ModelSkel");
}

HRESULT ModelSkel::Clone(IObject** out) {
  LogScope scope(this, "Clone()");
  return CloneModel(scope, kLogSource, *this, out);
}

HRESULT ModelSkel::SendCommand(DWORD /*command*/, DWORD /*argument*/) {
  LogScope scope(this, "SendCommand()");
  return S_FALSE;
}

HRESULT ModelSkel::GetCreationParams(String* type, String* command) {
  LogScope scope(this, "GetCreationParams()");
  return GetModelCreationParams(scope, kLogSource, *meta, type, command);
}

HRESULT ModelSkel::GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  *minimum = boundingBoxMin;
  *maximum = boundingBoxMax;
  return S_OK;
}

HRESULT ModelSkel::AddAnimation(unsigned animationId, float weight) {
  LogScope scope(this, "AddAnimation()");
  if (animationId >= meta->animationCount) return scope.Fail("Too big id of Anim", TS_AT, E_FAIL);
  // The negated comparison refuses a NaN weight as well, which weight <= 0 would let through.
  if (!(weight > 0.0f)) return scope.Fail("Null or Negative Weight", TS_AT, E_FAIL);
  auto holds = [animationId](List<PlayingAnimation>& list) {
    for (unsigned i = 0; i < list.GetCount(); ++i) {
      if (list.Get(i)->animId == animationId) return true;
    }
    return false;
  };
  if (holds(playingAnimations)) {
    // Playing already: at most one re-trigger request, the first one's weight.
    if (!holds(retriggerQueue)) retriggerQueue.Add(PlayingAnimation{animationId, 0, weight, 0});
    // Still a success to a caller that tests for a negative result, also when a request was
    // waiting already and this one's weight was dropped.
    return S_FALSE;
  }
  // The item starts with the animation's whole duration left.
  const PlayingAnimation item{animationId, meta->animations[animationId].duration, weight, 0};
  return playingAnimations.Add(item) < 0 ? E_FAIL : S_OK;
}

bool ModelSkel::IsAnimationActive(unsigned animationId) {
  // An unknown id is simply not active; unlike in AddAnimation, nothing is logged.
  if (animationId >= meta->animationCount) return false;
  for (unsigned i = 0; i < playingAnimations.GetCount(); ++i) {
    if (playingAnimations.Get(i)->animId == animationId) return true;
  }
  return false;
}

HRESULT ModelSkel::SetMatrix(D3DXMATRIX world) {
  worldMatrix = world;
  return S_OK;
}

HRESULT ModelSkel::GetMatrix(D3DXMATRIX* out) { return GetModelMatrix(this, kLogSource, worldMatrix, out); }

HRESULT ModelSkel::GetBuffers(GeometryBuffers* out) { return GetModelBuffers(*meta, out); }
