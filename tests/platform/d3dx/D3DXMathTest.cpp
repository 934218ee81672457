/*
 * Checks the matrix, vector, quaternion and colour functions against values worked out by hand,
 * against each other, and on awkward input such as singular matrices, zero vectors and outputs
 * that alias an input. Vectors are rows multiplied from the left, so a translation sits in the
 * fourth row and the left factor of a product acts first. Small helpers build inputs and compare
 * with a tolerance; exact comparison is kept for results that must agree bit for bit, such as an
 * aliased call and its separate-output twin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/d3dx/D3DXMath.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTolerance = 1e-5f;

// The tolerance is absolute and applies to each element by itself, so callers with large
// coordinates pass a wider one. A failure names the element as the matrix members do, _11 to _44.
void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tolerance = kTolerance) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_NEAR(expected.m[row][column], actual.m[row][column], tolerance) << "at _" << row + 1 << column + 1;
    }
  }
}

void ExpectVectorNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance = kTolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void ExpectQuaternionNear(const D3DXQUATERNION& expected, const D3DXQUATERNION& actual, float tolerance = kTolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
  EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// The library functions return their output pointer; dereferencing it here copies the matrix
// before the local goes away.
D3DXMATRIX Identity() {
  D3DXMATRIX m;
  return *D3DXMatrixIdentity(&m);
}

// Treats v as a point: w is taken as 1, so translation applies, and the result is divided by the
// resulting w.
D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  return *D3DXVec3TransformCoord(&out, &v, &m);
}

// A rotation about a unit axis as a quaternion, x, y, z, w.
D3DXQUATERNION AxisAngle(const D3DXVECTOR3& axis, float angle) {
  // A rotation quaternion holds half the angle. The result has unit length only if the axis does.
  const float s = std::sin(angle / 2);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

// Scales, then rotates, then translates. Rotation and translation leave the determinant alone, so
// it is 2 * 3 * 0.5 = 3, which the inverse test relies on.
D3DXMATRIX SomeAffineMatrix() {
  D3DXMATRIX rotation, scaling, translation;
  const D3DXVECTOR3 axis(1, 2, 3);
  D3DXMatrixRotationAxis(&rotation, &axis, 0.7f);
  D3DXMatrixScaling(&scaling, 2, 3, 0.5f);
  D3DXMatrixTranslation(&translation, 10, -20, 30);
  return scaling * rotation * translation;
}

TEST(D3DXMatrixTest, PerspectiveFovLHGivesTheEngineProjection) {
  D3DXMATRIX m;
  EXPECT_EQ(&m, D3DXMatrixPerspectiveFovLH(&m, kPi / 4, 4.0f / 3.0f, 5.0f, 10000.0f));
  // The y scale is 1 / tan(22.5 degrees) = 2.4142135, and the x scale is that divided by 4/3. The
  // depth terms are 10000 / 9995 = 1.0005002 and -5 times that. The 1 in the third row copies z
  // into w for the later divide.
  const D3DXMATRIX expected(1.8106601f, 0, 0, 0,  //
                            0, 2.4142135f, 0, 0,  //
                            0, 0, 1.0005002f, 1,  //
                            0, 0, -5.0025013f, 0);
  ExpectMatrixNear(expected, m);
}

// With the depth terms above, z = 5 gives 5 * 1.0005002 - 5.0025013 = 0, and z = 10000 gives about
// 10000, which divided by w = 10000 is 1.
TEST(D3DXMatrixTest, PerspectiveMapsTheNearAndFarPlanesToDepthZeroAndOne) {
  D3DXMATRIX m;
  D3DXMatrixPerspectiveFovLH(&m, kPi / 4, 4.0f / 3.0f, 5.0f, 10000.0f);
  EXPECT_NEAR(0.0f, TransformPoint(D3DXVECTOR3(0, 0, 5), m).z, 1e-6f);
  EXPECT_NEAR(1.0f, TransformPoint(D3DXVECTOR3(0, 0, 10000), m).z, 1e-6f);
}

TEST(D3DXMatrixTest, LookAtLHKnownCameras) {
  struct Case {
    const char* name;
    D3DXVECTOR3 eye, at, up;
    D3DXMATRIX expected;
  };
  // The camera's right, up and forward axes stand in the first three columns, and the fourth row
  // holds minus the eye's dot product with each. An unrotated camera at (1, 2, 3) therefore gets
  // -1, -2, -3.
  const Case cases[] = {
      {"engine default camera", {0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}},
      {"moved along +z", {1, 2, 3}, {1, 2, 5}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}},
      // Looking down +x, +z of the world lies to the left.
      {"looking along +x", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}},
      // The up vector's length does not matter.
      {"long up vector", {0, 0, -1}, {0, 0, 0}, {0, 7, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX m;
    EXPECT_EQ(&m, D3DXMatrixLookAtLH(&m, &c.eye, &c.at, &c.up));
    ExpectMatrixNear(c.expected, m);
  }
}

// An oblique view, checked by what it does to points rather than by its elements. The target is
// (0, -250, 400) from the eye, so it must land about 471.7 along +z.
TEST(D3DXMatrixTest, LookAtLHPutsTheEyeAtTheOriginAndTheTargetOnPlusZ) {
  const D3DXVECTOR3 eye(0, 300, -400), at(0, 50, 0), up(0, 1, 0);
  D3DXMATRIX m;
  D3DXMatrixLookAtLH(&m, &eye, &at, &up);
  ExpectVectorNear(D3DXVECTOR3(0, 0, 0), TransformPoint(eye, m), 1e-3f);
  const D3DXVECTOR3 toTarget = at - eye;
  ExpectVectorNear(D3DXVECTOR3(0, 0, D3DXVec3Length(&toTarget)), TransformPoint(at, m), 1e-3f);
  // A point above the eye appears above the view axis.
  EXPECT_GT(TransformPoint(eye + D3DXVECTOR3(0, 10, 0), m).y, 0.0f);
}

// With up parallel to the view their cross product is zero, so the right axis has no direction to
// normalize. The matrix must still hold finite numbers.
TEST(D3DXMatrixTest, LookAtLHWithUpAlongTheViewGivesNoNaN) {
  const D3DXVECTOR3 eye(0, 0, 0), at(0, 5, 0), up(0, 1, 0);
  D3DXMATRIX m;
  D3DXMatrixLookAtLH(&m, &eye, &at, &up);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m.m[i / 4][i % 4])) << i;
  EXPECT_FLOAT_EQ(1.0f, m._23);  // the view direction still becomes +z
}

// A positive angle turns +x towards +y about z, +y towards +z about x, and +z towards +x about y.
// The comparison is exact, so the functions must give the same float sine and cosine as the calls
// here.
TEST(D3DXMatrixTest, AxisRotationsAtAQuarterTurn) {
  const float c = std::cos(kPi / 2), s = std::sin(kPi / 2);
  D3DXMATRIX x, y, z;
  D3DXMatrixRotationX(&x, kPi / 2);
  D3DXMatrixRotationY(&y, kPi / 2);
  D3DXMatrixRotationZ(&z, kPi / 2);
  EXPECT_EQ(D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1), x);
  EXPECT_EQ(D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1), y);
  EXPECT_EQ(D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), z);
  // The single-precision quarter turn leaves a tiny cosine, not zero.
  EXPECT_NE(0.0f, z._11);
  // The float nearest to a quarter turn is about 4.37e-8 too large, and the cosine there is minus
  // that excess.
  EXPECT_NEAR(-4.37e-8f, z._11, 1e-9f);
}

// Turning (0.6, 0.8) by 90 degrees gives (-0.8, 0.6). With w = 0 the vector is a direction, so z
// and w stay exactly 0.
TEST(D3DXMatrixTest, RotationZTurnsTheWritingDirectionToTheRight) {
  D3DXMATRIX z;
  D3DXMatrixRotationZ(&z, 1.5707964f);
  const D3DXVECTOR4 d = {0.6f, 0.8f, 0, 0};
  D3DXVECTOR4 n;
  EXPECT_EQ(&n, D3DXVec4Transform(&n, &d, &z));
  EXPECT_NEAR(-0.8f, n.x, 1e-6f);
  EXPECT_NEAR(0.6f, n.y, 1e-6f);
  EXPECT_EQ(0.0f, n.z);
  EXPECT_EQ(0.0f, n.w);
}

// Compares one rotation built in two independent ways. RotationAxis is given axes of any length,
// such as (2, 0, 0), while the quaternion needs the normalized axis.
TEST(D3DXMatrixTest, RotationAxisMatchesTheAxisRotationsAndTheQuaternion) {
  struct Case {
    D3DXVECTOR3 axis;
    float angle;
  };
  const Case cases[] = {
      {{0, 0, 1}, 0.3f}, {{2, 0, 0}, -1.2f}, {{0, 5, 0}, 2.0f}, {{1, 2, 3}, 0.7f}, {{-1, 1, 0.5f}, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    D3DXMATRIX m;
    EXPECT_EQ(&m, D3DXMatrixRotationAxis(&m, &c.axis, c.angle));
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &c.axis);
    const D3DXQUATERNION q = AxisAngle(unit, c.angle);
    D3DXMATRIX fromQuaternion;
    D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
    ExpectMatrixNear(fromQuaternion, m);
    // The axis itself stays where it is.
    D3DXVECTOR3 turned;
    // Points on the axis are fixed by the rotation, and the length is kept as well, so the
    // unnormalized axis must come back unchanged.
    ExpectVectorNear(c.axis, *D3DXVec3TransformNormal(&turned, &c.axis, &m));
  }
  D3DXMATRIX axisZ, rotationZ, axisX, rotationX;
  const D3DXVECTOR3 z(0, 0, 1), x(3, 0, 0);
  ExpectMatrixNear(*D3DXMatrixRotationZ(&rotationZ, 0.9f), *D3DXMatrixRotationAxis(&axisZ, &z, 0.9f));
  ExpectMatrixNear(*D3DXMatrixRotationX(&rotationX, 0.9f), *D3DXMatrixRotationAxis(&axisX, &x, 0.9f));
}

// Scaling first gives 1 * 2 + 10 = 12 for x; translating first gives (1 + 10) * 2 = 22. The two
// products differ in every coordinate, so swapped operands cannot pass.
TEST(D3DXMatrixTest, MultiplyTransformsByTheFirstMatrixFirst) {
  D3DXMATRIX scaling, translation, product;
  D3DXMatrixScaling(&scaling, 2, 3, 4);
  D3DXMatrixTranslation(&translation, 10, 20, 30);
  EXPECT_EQ(&product, D3DXMatrixMultiply(&product, &scaling, &translation));
  ExpectVectorNear(D3DXVECTOR3(12, 23, 34), TransformPoint(D3DXVECTOR3(1, 1, 1), product));
  D3DXMatrixMultiply(&product, &translation, &scaling);
  ExpectVectorNear(D3DXVECTOR3(22, 63, 124), TransformPoint(D3DXVECTOR3(1, 1, 1), product));
}

// Writing results straight into an output that is also an operand would overwrite elements still
// to be read. Each aliasing, including all three arguments at once, must equal the product written
// to a separate matrix.
TEST(D3DXMatrixTest, MultiplyWithTheOutputAliasingAnOperand) {
  const D3DXMATRIX a = SomeAffineMatrix();
  D3DXMATRIX b;
  D3DXMatrixRotationY(&b, 1.1f);
  b._14 = 0.5f;  // a full 4x4, so every element takes part
  D3DXMATRIX expected;
  D3DXMatrixMultiply(&expected, &a, &b);

  D3DXMATRIX outIsA = a;
  D3DXMatrixMultiply(&outIsA, &outIsA, &b);
  EXPECT_EQ(expected, outIsA);

  D3DXMATRIX outIsB = b;
  D3DXMatrixMultiply(&outIsB, &a, &outIsB);
  EXPECT_EQ(expected, outIsB);

  D3DXMATRIX square = a, squareExpected;
  D3DXMatrixMultiply(&squareExpected, &a, &a);
  D3DXMatrixMultiply(&square, &square, &square);
  EXPECT_EQ(squareExpected, square);
}

// The quarter turn about x takes (1, 2, 3) to (1, 3, -2); the half turn about y then negates x and
// z, giving (-1, 3, 2).
TEST(D3DXMatrixTest, CalThreeDInitialMatrixTurnsModelAxes) {
  D3DXMATRIX m, rotationY;
  D3DXMatrixRotationX(&m, -1.5707964f);
  D3DXMatrixRotationY(&rotationY, 3.1415927f);
  D3DXMatrixMultiply(&m, &m, &rotationY);
  ExpectVectorNear(D3DXVECTOR3(-1, 3, 2), TransformPoint(D3DXVECTOR3(1, 2, 3), m));
}

// Multiplying on both sides must give the identity. The determinant output is optional, and the
// output may be the input itself.
TEST(D3DXMatrixTest, InverseUndoesTheMatrix) {
  const D3DXMATRIX m = SomeAffineMatrix();
  D3DXMATRIX inverse;
  float determinant = 0;
  EXPECT_EQ(&inverse, D3DXMatrixInverse(&inverse, &determinant, &m));
  EXPECT_NEAR(3.0f, determinant, 1e-4f);
  ExpectMatrixNear(Identity(), m * inverse, 1e-4f);
  ExpectMatrixNear(Identity(), inverse * m, 1e-4f);

  // A projection's last column is not (0, 0, 0, 1), so this needs a full 4x4 inverse; one that
  // assumes an affine matrix would fail.
  D3DXMATRIX projection, projectionInverse;
  D3DXMatrixPerspectiveFovLH(&projection, kPi / 4, 4.0f / 3.0f, 5.0f, 100.0f);
  ASSERT_NE(nullptr, D3DXMatrixInverse(&projectionInverse, nullptr, &projection));
  ExpectMatrixNear(Identity(), projection * projectionInverse, 1e-4f);

  D3DXMATRIX aliased = m;
  EXPECT_EQ(&aliased, D3DXMatrixInverse(&aliased, nullptr, &aliased));
  ExpectMatrixNear(inverse, aliased);
}

// Scaling y by 0 makes the determinant 0. The determinant is still written, which the starting
// value of 5 makes visible, while the matrix output keeps its old contents.
TEST(D3DXMatrixTest, InverseOfASingularMatrixFailsAndLeavesTheOutput) {
  D3DXMATRIX singular;
  D3DXMatrixScaling(&singular, 1, 0, 1);
  D3DXMATRIX out = SomeAffineMatrix();
  const D3DXMATRIX before = out;
  float determinant = 5;
  EXPECT_EQ(nullptr, D3DXMatrixInverse(&out, &determinant, &singular));
  EXPECT_EQ(0.0f, determinant);
  EXPECT_EQ(before, out);
}

// Source and output are the same matrix, so both elements of a pair must be read before either is
// written.
TEST(D3DXMatrixTest, TransposeInPlace) {
  D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(&m, D3DXMatrixTranspose(&m, &m));
  EXPECT_EQ(D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16), m);
}

TEST(D3DXVectorTest, OperatorsAndProducts) {
  D3DXVECTOR3 a(1, 2, 3);
  const D3DXVECTOR3 b(4, -5, 6);
  EXPECT_EQ(D3DXVECTOR3(5, -3, 9), a + b);
  EXPECT_EQ(D3DXVECTOR3(-3, 7, -3), a - b);
  EXPECT_EQ(D3DXVECTOR3(2, 4, 6), a * 2.0f);
  EXPECT_EQ(D3DXVECTOR3(2, 4, 6), 2.0f * a);
  EXPECT_EQ(D3DXVECTOR3(-1, -2, -3), -a);
  EXPECT_TRUE(a != b);
  a += b;
  EXPECT_EQ(D3DXVECTOR3(5, -3, 9), a);
  a -= b;
  EXPECT_EQ(D3DXVECTOR3(1, 2, 3), a);
  // 1 * 4 + 2 * -5 + 3 * 6 = 12, exact in floats, as are the other small whole numbers here.
  EXPECT_EQ(12.0f, D3DXVec3Dot(&a, &b));
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  D3DXVECTOR3 cross;
  EXPECT_EQ(&cross, D3DXVec3Cross(&cross, &x, &y));
  EXPECT_EQ(D3DXVECTOR3(0, 0, 1), cross);
  D3DXVECTOR3 aliased = a;
  // The later components need the original x and y, which a direct write into the aliased output
  // would already have replaced: 2 * 6 - 3 * -5 = 27 for x, then 3 * 4 - 1 * 6 = 6 for y.
  D3DXVec3Cross(&aliased, &aliased, &b);
  EXPECT_EQ(D3DXVECTOR3(27, 6, -13), aliased);
  const D3DXVECTOR3 threeFourTwelve(3, 4, 12);
  EXPECT_EQ(13.0f, D3DXVec3Length(&threeFourTwelve));
}

// Dividing by a zero length would give NaN, so a zero vector must come out as zero. The output
// starts at 9 to show that it is written.
TEST(D3DXVectorTest, NormalizeKeepsAZeroVectorZero) {
  D3DXVECTOR3 v(3, 0, 4);
  EXPECT_EQ(&v, D3DXVec3Normalize(&v, &v));
  ExpectVectorNear(D3DXVECTOR3(0.6f, 0, 0.8f), v);
  const D3DXVECTOR3 zero(0, 0, 0);
  D3DXVECTOR3 out(9, 9, 9);
  D3DXVec3Normalize(&out, &zero);
  EXPECT_EQ(zero, out);

  // The four-component length includes w: 3 and 4 give 5, hence 0.6 and 0.8.
  D3DXVECTOR4 v4 = {0, 3, 0, 4};
  EXPECT_EQ(&v4, D3DXVec4Normalize(&v4, &v4));
  EXPECT_NEAR(0.6f, v4.y, 1e-6f);
  EXPECT_NEAR(0.8f, v4.w, 1e-6f);
  D3DXVECTOR4 zero4 = {0, 0, 0, 0};
  D3DXVec4Normalize(&zero4, &zero4);
  EXPECT_EQ(0.0f, zero4.x + zero4.y + zero4.z + zero4.w);
  EXPECT_FALSE(std::isnan(zero4.x));
}

// The quarter turn takes (1, 0, 0) to (0, 1, 0). TransformNormal stops there, as it ignores the
// translation row, while a point also moves by (10, 20, 30) to (10, 21, 30).
TEST(D3DXVectorTest, TransformsOfPointsAndDirections) {
  D3DXMATRIX rotation, m;
  D3DXMatrixRotationZ(&rotation, kPi / 2);
  D3DXMATRIX translation;
  D3DXMatrixTranslation(&translation, 10, 20, 30);
  D3DXMatrixMultiply(&m, &rotation, &translation);
  D3DXVECTOR3 v(1, 0, 0);

  D3DXVECTOR3 normal;
  ExpectVectorNear(D3DXVECTOR3(0, 1, 0), *D3DXVec3TransformNormal(&normal, &v, &m));
  ExpectVectorNear(D3DXVECTOR3(10, 21, 30), TransformPoint(v, m));
  D3DXVECTOR4 h;
  EXPECT_EQ(&h, D3DXVec3Transform(&h, &v, &m));
  EXPECT_NEAR(21.0f, h.y, 1e-5f);
  EXPECT_EQ(1.0f, h.w);
  EXPECT_EQ(&v, D3DXVec3TransformNormal(&v, &v, &m));
  ExpectVectorNear(D3DXVECTOR3(0, 1, 0), v);

  // Through a projection TransformCoord divides by w, Transform keeps it.
  D3DXMATRIX projection;
  // A 90 degree field of view with aspect 1 scales x by 1. The point (5, 0, 10) gets w = z = 10,
  // so the divided x is 5 / 10 = 0.5.
  D3DXMatrixPerspectiveFovLH(&projection, kPi / 2, 1.0f, 1.0f, 100.0f);
  D3DXVECTOR3 p(5, 0, 10);
  D3DXVec3Transform(&h, &p, &projection);
  EXPECT_NEAR(10.0f, h.w, 1e-5f);
  EXPECT_NEAR(5.0f, h.x, 1e-5f);
  EXPECT_EQ(&p, D3DXVec3TransformCoord(&p, &p, &projection));
  EXPECT_NEAR(0.5f, p.x, 1e-6f);

  D3DXVECTOR4 v4 = {1, 2, 3, 1};
  D3DXVec4Transform(&v4, &v4, &translation);
  EXPECT_EQ(11.0f, v4.x);
  EXPECT_EQ(22.0f, v4.y);
  EXPECT_EQ(33.0f, v4.z);
  EXPECT_EQ(1.0f, v4.w);
}

// The first operand is the rotation applied first, which in quaternion algebra stands on the
// right. The comparisons with tolerance 0 ask aliased calls for exactly the same result.
TEST(D3DXQuaternionTest, MultiplyPutsTheSecondOperandOnTheLeft) {
  const D3DXQUATERNION i = {1, 0, 0, 0}, j = {0, 1, 0, 0};
  D3DXQUATERNION out;
  EXPECT_EQ(&out, D3DXQuaternionMultiply(&out, &i, &j));
  ExpectQuaternionNear({0, 0, -1, 0}, out);  // j * i = -k
  D3DXQuaternionMultiply(&out, &j, &i);
  ExpectQuaternionNear({0, 0, 1, 0}, out);  // i * j = k

  const D3DXQUATERNION a = {0.1f, 0.2f, 0.3f, 0.9f}, b = {-0.4f, 0.5f, 0.1f, 0.7f};
  D3DXQUATERNION expected;
  D3DXQuaternionMultiply(&expected, &a, &b);
  D3DXQUATERNION outIsSecond = b;
  D3DXQuaternionMultiply(&outIsSecond, &a, &outIsSecond);
  ExpectQuaternionNear(expected, outIsSecond, 0);
  D3DXQUATERNION outIsFirst = a;
  D3DXQuaternionMultiply(&outIsFirst, &outIsFirst, &b);
  ExpectQuaternionNear(expected, outIsFirst, 0);
}

// Ties the two conventions together: multiplying q1, q2 must match the matrix product m1 * m2, so
// both kinds of rotation can be chained in the same argument order.
TEST(D3DXQuaternionTest, MultiplyComposesRotationsLikeTheMatrices) {
  D3DXVECTOR3 axis1(1, 2, 3), axis2(0, -1, 1);
  D3DXVec3Normalize(&axis1, &axis1);
  D3DXVec3Normalize(&axis2, &axis2);
  const D3DXQUATERNION q1 = AxisAngle(axis1, 0.8f), q2 = AxisAngle(axis2, -1.9f);
  D3DXQUATERNION product;
  D3DXQuaternionMultiply(&product, &q1, &q2);
  D3DXMATRIX m1, m2, m;
  D3DXMatrixRotationQuaternion(&m1, &q1);
  D3DXMatrixRotationQuaternion(&m2, &q2);
  D3DXMatrixRotationQuaternion(&m, &product);
  ExpectMatrixNear(m1 * m2, m);
}

// Expected values are compared component by component, so their sign counts although q and -q are
// the same rotation.
TEST(D3DXQuaternionTest, SlerpFollowsTheShorterArc) {
  const D3DXVECTOR3 z(0, 0, 1);
  const D3DXQUATERNION identity = {0, 0, 0, 1};
  const D3DXQUATERNION quarter = AxisAngle(z, kPi / 2);
  const D3DXQUATERNION eighth = AxisAngle(z, kPi / 4);
  // Its dot product with the identity is negative, so the interpolation must flip one end. Without
  // the flip it would go the long way round and miss the eighth turn.
  const D3DXQUATERNION negatedQuarter = {-quarter.x, -quarter.y, -quarter.z, -quarter.w};
  struct Case {
    const char* name;
    D3DXQUATERNION q1, q2;
    float t;
    D3DXQUATERNION expected;
  };
  const Case cases[] = {
      {"start", identity, quarter, 0.0f, identity},
      {"end", identity, quarter, 1.0f, quarter},
      {"middle", identity, quarter, 0.5f, eighth},
      {"a quarter of the way", identity, quarter, 0.25f, AxisAngle(z, kPi / 8)},
      // -q is the same rotation as q, reached the short way.
      {"end given negated", identity, negatedQuarter, 0.5f, eighth},
      {"equal quaternions", quarter, quarter, 0.3f, quarter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXQUATERNION out;
    EXPECT_EQ(&out, D3DXQuaternionSlerp(&out, &c.q1, &c.q2, c.t));
    ExpectQuaternionNear(c.expected, out);
  }
}

// The ends are so close that their dot product rounds to 1 in a float. The sine of the angle
// between them is then 0, and the usual division by it would give NaN. The midpoint must still
// have half of q2's z.
TEST(D3DXQuaternionTest, SlerpOfNearlyEqualRotationsStaysFinite) {
  const D3DXQUATERNION q1 = {0, 0, 0, 1};
  D3DXQUATERNION q2 = {0, 0, 1e-4f, 1};
  D3DXQuaternionNormalize(&q2, &q2);
  D3DXQUATERNION out;
  D3DXQuaternionSlerp(&out, &q1, &q2, 0.5f);
  EXPECT_TRUE(std::isfinite(out.z) && std::isfinite(out.w));
  EXPECT_NEAR(0.5e-4f, out.z, 1e-7f);
  EXPECT_NEAR(1.0f, out.w, 1e-6f);

  D3DXQUATERNION aliased = q2;
  D3DXQuaternionSlerp(&aliased, &q1, &aliased, 0.5f);
  ExpectQuaternionNear(out, aliased, 0);
}

TEST(D3DXQuaternionTest, NormalizeKeepsAZeroQuaternionZero) {
  D3DXQUATERNION q = {0, 0, 3, 4};
  EXPECT_EQ(&q, D3DXQuaternionNormalize(&q, &q));
  ExpectQuaternionNear({0, 0, 0.6f, 0.8f}, q);
  D3DXQUATERNION zero = {0, 0, 0, 0};
  D3DXQuaternionNormalize(&zero, &zero);
  ExpectQuaternionNear({0, 0, 0, 0}, zero, 0);
}

// Converts quaternion to matrix and back. For a unit quaternion the trace of the 3x3 part is 4 * w
// * w - 1, so a half turn with w = 0 gives -1, and the largest component has to be found from the
// diagonal.
TEST(D3DXQuaternionTest, RotationMatrixRoundTrips) {
  // Half turns exercise each branch where the trace is not positive.
  const std::vector<D3DXQUATERNION> quaternions = {
      {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.1f, -0.7f, 0.2f, 0.3f},
  };
  for (const D3DXQUATERNION& input : quaternions) {
    D3DXQUATERNION q;
    D3DXQuaternionNormalize(&q, &input);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    D3DXQUATERNION back;
    EXPECT_EQ(&back, D3DXQuaternionRotationMatrix(&back, &m));
    // The matrix is the same for q and -q, so either may come back. The sign of the dot product
    // lines the result up with the input before comparing.
    const float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.0f : 1.0f;
    ExpectQuaternionNear(q, {back.x * sign, back.y * sign, back.z * sign, back.w * sign});
  }
}

TEST(D3DXColorTest, FromAndToARGB) {
  // The bytes are alpha 0x80, red 0xFF, green 0x40, blue 0. The expected values multiply by 1 /
  // 255 instead of dividing by 255, since the two can differ in the last bit and the comparison is
  // exact.
  const D3DXCOLOR c(0x80FF4000u);
  EXPECT_EQ(1.0f, c.r);
  EXPECT_EQ(64.0f * (1.0f / 255.0f), c.g);
  EXPECT_EQ(0.0f, c.b);
  EXPECT_EQ(128.0f * (1.0f / 255.0f), c.a);
  const D3DCOLORVALUE value = D3DXCOLOR(0x0A141E28u);  // the a/r/g/b bytes 10, 20, 30, 40
  EXPECT_EQ(20.0f * (1.0f / 255.0f), value.r);
  EXPECT_EQ(30.0f * (1.0f / 255.0f), value.g);
  EXPECT_EQ(40.0f * (1.0f / 255.0f), value.b);
  EXPECT_EQ(10.0f * (1.0f / 255.0f), value.a);
  // Each byte value must survive the trip to float and back. Red, green and blue get different
  // patterns, so a swap among them shows too.
  for (DWORD byte = 0; byte < 256; ++byte) {
    const DWORD argb = D3DCOLOR_ARGB(byte, 255 - byte, byte ^ 0x55, byte);
    EXPECT_EQ(argb, static_cast<DWORD>(D3DXCOLOR(argb)));
  }
  // Channels outside 0 to 1 are clamped before packing: red -0.5 becomes 0, green 2 and alpha 1.5
  // become 255.
  EXPECT_EQ(0xFF00FF00u, static_cast<DWORD>(D3DXCOLOR(-0.5f, 2.0f, 0.0f, 1.5f)));
}

}  // namespace
