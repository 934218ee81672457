/*
 * Implements the matrix, vector, quaternion and colour arithmetic for row vectors, with a matrix's
 * axes and translation laid out so that a product applies its left factor first. The larger
 * operations are built from the smaller ones: the view matrix from normalise, cross and dot, the
 * point transforms from the four-component transform. Nothing is shared between calls. Rotations
 * can pass from quaternion to matrix and back, and the sign conventions of those two functions and
 * of the axis rotations must stay in step.
 */
#include "platform/d3dx/D3DXMath.h"

#include <cmath>

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
  _11 = m11, _12 = m12, _13 = m13, _14 = m14;
  _21 = m21, _22 = m22, _23 = m23, _24 = m24;
  _31 = m31, _32 = m32, _33 = m33, _34 = m34;
  _41 = m41, _42 = m42, _43 = m43, _44 = m44;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, this, &other);
  return product;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other) {
  D3DXMatrixMultiply(this, this, &other);
  return *this;
}

// Compares by float value, not by bytes: 0 equals -0, and a matrix holding a NaN differs even from
// itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (m[row][column] != other.m[row][column]) return false;
    }
  }
  return true;
}

// Alpha sits in the top byte, so 0xFF804020 gives r = 128/255, g = 64/255, b = 32/255 and a = 1,
// up to float rounding.
D3DXCOLOR::D3DXCOLOR(DWORD argb) {
  constexpr float kScale = 1.0f / 255.0f;
  r = static_cast<float>((argb >> 16) & 0xFF) * kScale;
  g = static_cast<float>((argb >> 8) & 0xFF) * kScale;
  b = static_cast<float>(argb & 0xFF) * kScale;
  a = static_cast<float>((argb >> 24) & 0xFF) * kScale;
}

namespace {

// Clamps before the cast, because converting a float outside the integer's range is undefined.
// Adding 0.5 makes the truncating cast round: 0.5 gives 127.5 + 0.5 = 128.
DWORD ChannelByte(float value) {
  if (!(value > 0.0f)) return 0;  // also NaN
  if (value >= 1.0f) return 0xFF;
  return static_cast<DWORD>(value * 255.0f + 0.5f);
}

}  // namespace

D3DXCOLOR::operator DWORD() const {
  return D3DCOLOR_ARGB(ChannelByte(a), ChannelByte(r), ChannelByte(g), ChannelByte(b));
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// Each element is a row of a times a column of b. The in-place operator passes the same matrix as
// out and a, so storing elements directly would spoil the rest of a row before it is read.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX product;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      product.m[row][column] = a->m[row][0] * b->m[0][column] + a->m[row][1] * b->m[1][column] +
                               a->m[row][2] * b->m[2][column] + a->m[row][3] * b->m[3][column];
    }
  }
  *out = product;
  return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  // Cofactor expansion through the 2x2 minors of the top and bottom row
  // pairs, in double so near-singular engine matrices keep their precision.
  double a[4][4];
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) a[row][column] = m->m[row][column];
  }
  // The s values are minors of rows 0 and 1, the c values of rows 2 and 3. Indices 0 to 5 stand
  // for the column pairs 01, 02, 03, 12, 13 and 23 in both sets, so s with index n and c with
  // index 5 - n together cover all four columns.
  const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Written before the singular test so the caller gets it either way. A tiny double can round to
  // 0 here while the inverse still succeeds.
  if (determinant) *determinant = static_cast<float>(det);
  // Only an exact zero counts as singular. The finite test also turns away matrices whose
  // infinities or NaNs reached the determinant.
  if (det == 0.0 || !std::isfinite(det)) return nullptr;
  const double inv = 1.0 / det;
  // The transposed cofactors divided by the determinant. They use only the copy in a and the
  // minors, so out may be m.
  const double r[4][4] = {
      {(a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv, (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv,
       (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv, (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv},
      {(-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv, (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv,
       (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv, (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv},
      {(a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv, (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv,
       (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv, (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv},
      {(-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv, (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv,
       (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv, (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv},
  };
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) out->m[row][column] = static_cast<float>(r[row][column]);
  }
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // Transposing straight into m would overwrite elements whose mirror images are still to be read.
  D3DXMATRIX t;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) t.m[row][column] = m->m[column][row];
  }
  *out = t;
  return out;
}

// Builds the camera's axes and stores them as columns, so a row vector's product is its dot
// product with each axis. The last row moves the eye to the origin: with the eye at (0, 0, -5)
// looking at the origin and y up, the origin lands at z = 5. The up vector must not be parallel to
// the view direction, or the cross product gives no usable x axis.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
  D3DXVECTOR3 zAxis = *at - *eye;
  D3DXVec3Normalize(&zAxis, &zAxis);
  D3DXVECTOR3 xAxis;
  D3DXVec3Cross(&xAxis, up, &zAxis);
  D3DXVec3Normalize(&xAxis, &xAxis);
  D3DXVECTOR3 yAxis;
  // Both inputs are perpendicular unit vectors, so this one needs no normalising.
  D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
  *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0,  //
                    xAxis.y, yAxis.y, zAxis.y, 0,  //
                    xAxis.z, yAxis.z, zAxis.z, 0,  //
                    -D3DXVec3Dot(&xAxis, eye), -D3DXVec3Dot(&yAxis, eye), -D3DXVec3Dot(&zAxis, eye), 1);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
  // The angle is the full vertical field in radians; 90 degrees gives a scale of 1.
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  const float xScale = yScale / aspect;
  // Maps zNear to 0 and zFar to 1 after the division by w, which is the view-space z. With planes
  // 1 and 101 depth is 1.01: z = 1 gives 1.01 - 1.01 = 0, and z = 101 gives (102.01 - 1.01) / 101
  // = 1. The planes must differ.
  const float depth = zFar / (zFar - zNear);
  *out = D3DXMATRIX(xScale, 0, 0, 0,  //
                    0, yScale, 0, 0,  //
                    0, 0, depth, 1,   //
                    0, 0, -zNear * depth, 0);
  return out;
}

// A positive angle turns +y towards +z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return out;
}

// A positive angle turns +z towards +x, which is why the minus sign sits in the first row here.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return out;
}

// A positive angle turns +x towards +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// Adds the part along the axis (t), the part across it (c) and the cross product with it (s). For
// the axis (0, 0, 1) this reduces to the matrix of D3DXMatrixRotationZ, signs included.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, axis);
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float t = 1.0f - c;
  *out = D3DXMATRIX(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,  //
                    t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,  //
                    t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0,  //
                    0, 0, 0, 1);
  return out;
}

// Expects a unit quaternion and does not normalise it; another length gives a matrix that is no
// pure rotation. For (0, 0, sin(a/2), cos(a/2)) the first row is cos(a), sin(a), 0, as in
// D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,  //
                    2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,  //
                    2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,  //
                    0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = D3DXVec3Length(v);
  // Keeps 0/0 from filling the result with NaN.
  if (length == 0.0f) {
    *out = D3DXVECTOR3(0, 0, 0);
  } else {
    *out = *v / length;
  }
  return out;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3Dot(v, v)); }

// The matrix must not take the point to w = 0, since the division is unconditional. Affine
// matrices leave w at 1.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 h;
  D3DXVec3Transform(&h, v, m);
  *out = D3DXVECTOR3(h.x / h.w, h.y / h.w, h.z / h.w);
  return out;
}

// The result is not normalised again, so a scale in the matrix changes its length.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  *out = D3DXVECTOR3(v->x * m->_11 + v->y * m->_21 + v->z * m->_31, v->x * m->_12 + v->y * m->_22 + v->z * m->_32,
                     v->x * m->_13 + v->y * m->_23 + v->z * m->_33);
  return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  // The 1 is what brings the translation row into the sum.
  const D3DXVECTOR4 h = {v->x, v->y, v->z, 1.0f};
  return D3DXVec4Transform(out, &h, m);
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
  const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w);
  if (length == 0.0f) {
    *out = D3DXVECTOR4{0, 0, 0, 0};
  } else {
    const float inverse = 1.0f / length;
    *out = D3DXVECTOR4{v->x * inverse, v->y * inverse, v->z * inverse, v->w * inverse};
  }
  return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 r = {
      v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + v->w * m->_41,
      v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + v->w * m->_42,
      v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + v->w * m->_43,
      v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + v->w * m->_44,
  };
  *out = r;
  return out;
}

// The order matches D3DXMatrixMultiply on the two rotation matrices, q1's first. Two quarter turns
// about z, each (0, 0, 0.707, 0.707), give z = 0.5 + 0.5 and w = 0.5 - 0.5, the half turn (0, 0,
// 1, 0).
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) {
  // Hamilton product a * b with a = q2 and b = q1.
  const D3DXQUATERNION& a = *q2;
  const D3DXQUATERNION& b = *q1;
  const D3DXQUATERNION r = {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
  };
  *out = r;
  return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, float t) {
  // For unit quaternions this is the cosine of the angle between them, which is half the angle of
  // the rotation from one to the other.
  float cosine = q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
  // q and -q are the same rotation: going to -q2 when the quaternions point
  // apart takes the shorter way round.
  float sign = 1.0f;
  if (cosine < 0.0f) {
    sign = -1.0f;
    cosine = -cosine;
  }
  // The linear weights stand unless the angle is large enough for the arc. That also covers a
  // cosine that rounding has pushed above 1, for which acos would return NaN.
  float weight1 = 1.0f - t;
  float weight2 = t;
  // Below this angle sin(theta) loses its precision; the chord and the arc
  // agree there.
  if (1.0f - cosine > 0.001f) {
    const float theta = std::acos(cosine);
    const float sine = std::sin(theta);
    // At t = 0.5 and an angle of 60 degrees both weights are sin(30) / sin(60) = 0.577, more than
    // the linear 0.5, which keeps the result at unit length.
    weight1 = std::sin((1.0f - t) * theta) / sine;
    weight2 = std::sin(t * theta) / sine;
  }
  // Only the second weight changes sign, so t = 0 still returns q1 itself, while t = 1 may return
  // -q2.
  weight2 *= sign;
  const D3DXQUATERNION r = {
      weight1 * q1->x + weight2 * q2->x,
      weight1 * q1->y + weight2 * q2->y,
      weight1 * q1->z + weight2 * q2->z,
      weight1 * q1->w + weight2 * q2->w,
  };
  *out = r;
  return out;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  const D3DXVECTOR4 v = {q->x, q->y, q->z, q->w};
  D3DXVECTOR4 n;
  D3DXVec4Normalize(&n, &v);
  *out = D3DXQUATERNION{n.x, n.y, n.z, n.w};
  return out;
}

// Undoes D3DXMatrixRotationQuaternion: differences and sums of mirrored elements are four times a
// product of two components, so dividing by four times the known one yields the others. The upper
// 3x3 must be a pure rotation.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  // Solve from the largest of the four squared components, so the divisor
  // never comes near zero.
  const float trace = m->_11 + m->_22 + m->_33;
  D3DXQUATERNION q;
  // The trace is 4w * w - 1, so a positive one means w is above a half and s above 2. The identity
  // has trace 3, s = 4 and w = 1.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
    q = {(m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, s / 4.0f};
  } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
    // A half turn about x has the diagonal 1, -1, -1: the root is 2, s is 4 and x is 1. With no
    // positive trace, the largest of x, y and z is at least a half in size, so s stays near 2 or
    // above.
    const float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;  // 4x
    q = {s / 4.0f, (m->_12 + m->_21) / s, (m->_31 + m->_13) / s, (m->_23 - m->_32) / s};
  } else if (m->_22 >= m->_33) {
    const float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;  // 4y
    q = {(m->_12 + m->_21) / s, s / 4.0f, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s};
  } else {
    const float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;  // 4z
    // The component solved from is positive, so w may come out negative here; the negated
    // quaternion is the same rotation.
    q = {(m->_31 + m->_13) / s, (m->_23 + m->_32) / s, s / 4.0f, (m->_12 - m->_21) / s};
  }
  *out = q;
  return out;
}
