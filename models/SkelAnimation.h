// The per-frame steps of a skeletal model as plain functions over arrays:
// key-frame sampling, weighted blending, the bone hierarchy and skinning.
// Rotations follow the Cal3D convention: v is rotated by q as the vector part
// of conj(q) * (v, 0) * q (Hamilton products), so rotating by q1 and then by
// q2 is rotating by q1 * q2.
#pragma once

#include <cstdint>

#include "models/Cal3DRecords.h"
#include "models/ModelRendering.h"

// The per-bone result of one update.
struct BoneState {
  D3DXVECTOR3 translation;           // blended relative, then absolute
  D3DXQUATERNION rotation;           // blended relative, then absolute
  D3DXVECTOR3 translationBoneSpace;  // skinning transform: bind pose to model space
  D3DXQUATERNION rotationBoneSpace;
  float accumulatedWeight;  // 0: no animation moved the bone this update
  // rotationBoneSpace as a row-major 3x3 matrix (column vectors): one
  // matrix-vector product per influence instead of two quaternion products.
  float skinRotation[9];
};

// Hamilton product a * b.
D3DXQUATERNION QuaternionProduct(const D3DXQUATERNION& a, const D3DXQUATERNION& b);
// Spherical interpolation from q1 (f = 0) to q2 (f = 1) along the shorter arc.
D3DXQUATERNION QuaternionSlerp(const D3DXQUATERNION& q1, const D3DXQUATERNION& q2, float f);
// v := vector part of conj(q) * (v, 0) * q; q is not normalised first.
void RotateByQuaternion(D3DXVECTOR3* v, const D3DXQUATERNION* q);

// Samples a track with at least one key at time t: the first key before it,
// the last key after it, interpolated in between.
void SampleTrack(const SkelKeyFrame* keys, const SkelTrack& track, float t, D3DXVECTOR3* translation,
                 D3DXQUATERNION* rotation);
// Blends every track of one animation, sampled at time t, into the bone
// states with the animation's normalised weight. Tracks without keys or for a
// bone outside the states add nothing.
void BlendAnimation(const SkelAnimation& animation, float t, float weight, BoneState* states, uint32_t boneCount);

// Makes bone b's state absolute and computes its skinning transform; its
// parent's state must be absolute already.
void CalculateBoneState(uint32_t boneId, const SkelBone* bones, BoneState* states);
// CalculateBoneState over a walk order in which every parent comes before its
// children (see BuildBoneWalkOrder): the hierarchy without recursion.
void CalculateBoneStates(const SkelBone* bones, const uint32_t* walkOrder, uint32_t boneCount, BoneState* states);

// The depth-first order in which a recursive walk from the roots reaches the
// bones, into walkOrder (boneCount entries); scratch holds 2 x boneCount
// entries. Fails, naming the first offending bone id in *badBone, unless every
// parent is -1 or another bone, every bone lists exactly the bones that name
// it as parent, and the walk reaches every bone exactly once.
bool BuildBoneWalkOrder(const SkelBone* bones, uint32_t boneCount, const uint32_t* roots, uint32_t rootCount,
                        uint32_t* walkOrder, uint32_t* scratch, int32_t* badBone);

// Skins count vertices into out and, when it is not NULL, positions (both
// count entries) and grows the box by the skinned positions. Influence
// weights are used as stored.
void SkinVertices(const SkelVertex* vertices, uint32_t count, const SkelInfluence* influences, const BoneState* states,
                  ModelVertex* out, D3DXVECTOR3* positions, D3DXVECTOR3* boxMin, D3DXVECTOR3* boxMax);
