/*
 * Turns key frames into skinned vertices, with an array of bone states carrying the result from
 * step to step. The states must start zeroed; each playing animation is then sampled and blended
 * into them as parent-relative transforms. The hierarchy pass rewrites them in place as absolute
 * transforms and derives the skinning matrices, which the vertex loop reads last. The hierarchy
 * pass needs parents before children, an order that is built separately from the bone links and
 * that also proves those links consistent.
 */
#include "models/SkelAnimation.h"

#include <cmath>
#include <cstring>

namespace {

D3DXVECTOR3 Lerp(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float f) {
  return D3DXVECTOR3((to.x - from.x) * f + from.x, (to.y - from.y) * f + from.y, (to.z - from.z) * f + from.z);
}

// The matrix of v -> conj(q) * v * q, valid for any q (the product is a
// quadratic form in q's components, so no normalisation is implied).
void RotationMatrix(const D3DXQUATERNION& q, float* m) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, ww = q.w * q.w;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // Each group of three is the row for one output component. A quarter turn about z, q = (0, 0,
  // 0.707, 0.707), gives m[1] = 1 and m[3] = -1, so (1, 0, 0) becomes (0, -1, 0). A q of length 2
  // scales the result by 4.
  m[0] = ww + xx - yy - zz;
  m[1] = 2 * (xy + wz);
  m[2] = 2 * (xz - wy);
  m[3] = 2 * (xy - wz);
  m[4] = ww - xx + yy - zz;
  m[5] = 2 * (yz + wx);
  m[6] = 2 * (xz + wy);
  m[7] = 2 * (yz - wx);
  m[8] = ww - xx - yy + zz;
}

}  // namespace

// The order of the factors matters: (1,0,0,0) times (0,1,0,0) is (0,0,1,0), and swapping them
// gives (0,0,-1,0).
D3DXQUATERNION QuaternionProduct(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
  return D3DXQUATERNION{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

D3DXQUATERNION QuaternionSlerp(const D3DXQUATERNION& q1, const D3DXQUATERNION& q2, float f) {
  float dot = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
  float sign = 1.0f;
  // q and -q are the same rotation. A negative dot means q2 lies on the far side, so its weight is
  // negated below to take the shorter arc.
  if (dot < 0.0f) {
    sign = -1.0f;
    dot = -dot;
  }
  float from = 1.0f - f;
  float to = f;
  // Nearly parallel quaternions interpolate linearly: sin(theta) is too
  // small there to divide by.
  if (1.0f - dot > 0.001f) {
    // dot is below 0.999 here, so theta is at least about 0.045 and the sine is well away from
    // zero. For dot = 0 and f = 0.5, both weights become 0.707.
    const float theta = std::acos(dot);
    const float sinTheta = std::sin(theta);
    from = std::sin(theta * from) / sinTheta;
    to = std::sin(theta * to) / sinTheta;
  }
  to *= sign;
  return D3DXQUATERNION{from * q1.x + to * q2.x, from * q1.y + to * q2.y, from * q1.z + to * q2.z,
                        from * q1.w + to * q2.w};
}

void RotateByQuaternion(D3DXVECTOR3* v, const D3DXQUATERNION* q) {
  const D3DXQUATERNION p{v->x, v->y, v->z, 0.0f};
  const D3DXQUATERNION conjugate{-q->x, -q->y, -q->z, q->w};
  const D3DXQUATERNION a = QuaternionProduct(QuaternionProduct(conjugate, p), *q);
  *v = D3DXVECTOR3(a.x, a.y, a.z);
}

void SampleTrack(const SkelKeyFrame* keys, const SkelTrack& track, float t, D3DXVECTOR3* translation,
                 D3DXQUATERNION* rotation) {
  const int32_t first = track.firstKey;
  const int32_t end = track.firstKey + track.keyCount;
  // Stops at the first key whose time is not before t. For interpolation this gives key0.time < t
  // <= key1.time, so the divisor below is positive even when keys share a time, and f lies above 0
  // and at most 1.
  int32_t k = first;
  while (k < end && t > keys[k].time) ++k;
  // k is still first when t is at or before the first key, and end when t is past the last;
  // neither has a pair of keys to interpolate. With one key, that key is always held.
  if (k == first || k == end) {
    const SkelKeyFrame& held = keys[k == first ? first : end - 1];
    *translation = held.translation;
    *rotation = held.rotation;
    return;
  }
  const SkelKeyFrame& key0 = keys[k - 1];
  const SkelKeyFrame& key1 = keys[k];
  const float f = (t - key0.time) / (key1.time - key0.time);
  *translation = Lerp(key0.translation, key1.translation, f);
  *rotation = QuaternionSlerp(key0.rotation, key1.rotation, f);
}

void BlendAnimation(const SkelAnimation& animation, float t, float weight, BoneState* states, uint32_t boneCount) {
  for (uint32_t i = 0; i < animation.trackCount; ++i) {
    const SkelTrack& track = animation.tracks[i];
    // The cast turns a negative boneId into a huge value, so one comparison rejects both ends of
    // the range.
    if (track.keyCount <= 0 || static_cast<uint32_t>(track.boneId) >= boneCount) continue;
    D3DXVECTOR3 translation;
    D3DXQUATERNION rotation;
    SampleTrack(animation.keys.get(), track, t, &translation, &rotation);
    BoneState& state = states[track.boneId];
    // The first contribution is copied unscaled, so a bone moved by a single animation follows it
    // fully, whatever its weight.
    if (state.accumulatedWeight == 0.0f) {
      state.translation = translation;
      state.rotation = rotation;
      state.accumulatedWeight = weight;
    } else {
      state.accumulatedWeight += weight;
      // A running average: weights 0.2, 0.3 and 0.5 copy the first, then use g = 0.3 / 0.5 = 0.6
      // and g = 0.5 / 1.0 = 0.5, which leaves translation shares of 0.2, 0.3 and 0.5. For
      // rotations, the order of three or more animations can affect the result.
      const float g = weight / state.accumulatedWeight;
      state.translation = Lerp(state.translation, translation, g);
      state.rotation = QuaternionSlerp(state.rotation, rotation, g);
    }
  }
}

void CalculateBoneState(uint32_t boneId, const SkelBone* bones, BoneState* states) {
  const SkelBone& bone = bones[boneId];
  BoneState& state = states[boneId];
  // A bone that no animation reached keeps its own stored pose relative to the parent.
  D3DXVECTOR3 translation = bone.translation;
  D3DXQUATERNION rotation = bone.rotation;
  if (state.accumulatedWeight != 0.0f) {
    translation = state.translation;
    rotation = state.rotation;
  }
  if (bone.parent == -1) {
    state.translation = translation;
    state.rotation = rotation;
  } else {
    const BoneState& parent = states[bone.parent];
    // The offset is expressed in the parent's frame, so it is turned by the parent's absolute
    // rotation before the parent's position is added.
    RotateByQuaternion(&translation, &parent.rotation);
    state.translation = D3DXVECTOR3(translation.x + parent.translation.x, translation.y + parent.translation.y,
                                    translation.z + parent.translation.z);
    // The bone's own rotation comes first and the parent's second, which in this convention puts
    // the parent on the right.
    state.rotation = QuaternionProduct(rotation, parent.rotation);
  }
  // Chains the bone's fixed bone-space transform with its new absolute one, so a vertex needs just
  // one rotation and one translation per influence.
  D3DXVECTOR3 boneSpace = bone.translationBoneSpace;
  RotateByQuaternion(&boneSpace, &state.rotation);
  state.translationBoneSpace = D3DXVECTOR3(boneSpace.x + state.translation.x, boneSpace.y + state.translation.y,
                                           boneSpace.z + state.translation.z);
  state.rotationBoneSpace = QuaternionProduct(bone.rotationBoneSpace, state.rotation);
  RotationMatrix(state.rotationBoneSpace, state.skinRotation);
}

void CalculateBoneStates(const SkelBone* bones, const uint32_t* walkOrder, uint32_t boneCount, BoneState* states) {
  for (uint32_t i = 0; i < boneCount; ++i) CalculateBoneState(walkOrder[i], bones, states);
}

bool BuildBoneWalkOrder(const SkelBone* bones, uint32_t boneCount, const uint32_t* roots, uint32_t rootCount,
                        uint32_t* walkOrder, uint32_t* scratch, int32_t* badBone) {
  // scratch is split in two: the first boneCount entries are the stack, the rest are the visited
  // flags.
  uint32_t* stack = scratch;
  uint32_t* visited = scratch + boneCount;
  std::memset(visited, 0, sizeof(uint32_t) * boneCount);
  uint32_t emitted = 0;
  for (uint32_t r = 0; r < rootCount; ++r) {
    const uint32_t root = roots[r];
    // Rejects a root that is out of range, has a parent or is listed twice. The range test comes
    // first because the others index with root.
    if (root >= boneCount || bones[root].parent != -1 || visited[root]) {
      *badBone = static_cast<int32_t>(root);
      return false;
    }
    visited[root] = 1;
    uint32_t depth = 0;
    stack[depth++] = root;
    // Children are pushed last to first, so they pop in their listed order:
    // the order of a recursive depth-first walk. Marking at the push keeps
    // every bone on the stack at most once, so it never holds more than
    // boneCount entries.
    while (depth > 0) {
      const uint32_t b = stack[--depth];
      walkOrder[emitted++] = b;
      // With bone 0 listing 1 and 2, and bone 1 listing 3, 2 is pushed before 1 and the order
      // comes out as 0, 1, 3, 2.
      for (uint32_t i = bones[b].childCount; i-- > 0;) {
        const int32_t child = bones[b].children[i];
        if (child < 0 || static_cast<uint32_t>(child) >= boneCount || bones[child].parent != static_cast<int32_t>(b) ||
            visited[child]) {
          *badBone = child;
          return false;
        }
        visited[child] = 1;
        stack[depth++] = static_cast<uint32_t>(child);
      }
    }
  }
  // Finds bones no root leads to, such as two bones that name each other as parent, or a bone its
  // parent does not list.
  for (uint32_t b = 0; b < boneCount; ++b) {
    if (!visited[b]) {
      *badBone = static_cast<int32_t>(b);
      return false;
    }
  }
  return emitted == boneCount;
}

void SkinVertices(const SkelVertex* vertices, uint32_t count, const SkelInfluence* influences, const BoneState* states,
                  ModelVertex* out, D3DXVECTOR3* positions, D3DXVECTOR3* boxMin, D3DXVECTOR3* boxMax) {
  for (uint32_t v = 0; v < count; ++v) {
    const SkelVertex& source = vertices[v];
    // A vertex without influences ends at the origin with a zero normal, and still counts for the
    // box.
    float px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0;
    const SkelInfluence* influence = influences + source.firstInfluence;
    for (uint32_t j = 0; j < source.influenceCount; ++j, ++influence) {
      const BoneState& state = states[influence->boneId];
      const float* m = state.skinRotation;
      const float w = influence->weight;
      const D3DXVECTOR3& p = source.position;
      const D3DXVECTOR3& n = source.normal;
      // Each influence adds its fully transformed position times its weight: x = 4 at 0.75 and x =
      // 8 at 0.25 give 5.
      px += (m[0] * p.x + m[1] * p.y + m[2] * p.z + state.translationBoneSpace.x) * w;
      py += (m[3] * p.x + m[4] * p.y + m[5] * p.z + state.translationBoneSpace.y) * w;
      pz += (m[6] * p.x + m[7] * p.y + m[8] * p.z + state.translationBoneSpace.z) * w;
      // Normals are directions, so the translation is left out.
      nx += (m[0] * n.x + m[1] * n.y + m[2] * n.z) * w;
      ny += (m[3] * n.x + m[4] * n.y + m[5] * n.z) * w;
      nz += (m[6] * n.x + m[7] * n.y + m[8] * n.z) * w;
    }
    ModelVertex& target = out[v];
    target.position = D3DXVECTOR3(px, py, pz);
    if (positions) positions[v] = target.position;
    // Minimum and maximum are tested independently, because the first vertex put into an
    // inside-out box must set both.
    if (px < boxMin->x) boxMin->x = px;
    if (py < boxMin->y) boxMin->y = py;
    if (pz < boxMin->z) boxMin->z = pz;
    if (px > boxMax->x) boxMax->x = px;
    if (py > boxMax->y) boxMax->y = py;
    if (pz > boxMax->z) boxMax->z = pz;
    // A zero normal stays zero, as D3DXVec3Normalize leaves it.
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    target.normal = D3DXVECTOR3(nx * scale, ny * scale, nz * scale);
  }
}
