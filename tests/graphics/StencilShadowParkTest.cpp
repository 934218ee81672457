// The sample's park in the stencil path, lit from a few points of the
// light's circle: the ground is shadowed exactly where the trees, benches and
// the other solids stand between it and the light, as a ray test over the
// scene's own triangles finds it.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "StencilShadowTestSupport.h"
#include "models/ModelFactory.h"

namespace {

const D3DXVECTOR3 kEye(0, 300, -400), kAt(0, 50, 0);

// Where the park's generator puts the trees and the benches, on the ground.
const D3DXVECTOR3 kTrees[] = {{-120, 0, 80}, {125, 0, 115}, {-95, 0, -125}, {150, 0, -55}, {-30, 0, 160}};
const D3DXVECTOR3 kBenches[] = {{-40, 0, -40}, {55, 0, 60}};

std::string DataDirectory() {
  const char* dir = std::getenv("TS_DATA_DIR");
  return dir ? dir : TS_BUILD_DIR "/data";
}

struct Triangle {
  D3DXVECTOR3 p0, e1, e2;
};

// Whether the segment from `from` to `to` passes through one of the
// triangles (its ends excepted); `where` receives the crossing found.
bool Blocked(const std::vector<Triangle>& triangles, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
             D3DXVECTOR3* where = nullptr) {
  const D3DXVECTOR3 direction = to - from;
  for (const Triangle& t : triangles) {
    D3DXVECTOR3 p, q;
    D3DXVec3Cross(&p, &direction, &t.e2);
    const float det = D3DXVec3Dot(&t.e1, &p);
    if (std::fabs(det) < 1e-9f) continue;
    const D3DXVECTOR3 s = from - t.p0;
    const float u = D3DXVec3Dot(&s, &p) / det;
    if (u < 0 || u > 1) continue;
    D3DXVec3Cross(&q, &s, &t.e1);
    const float v = D3DXVec3Dot(&direction, &q) / det;
    if (v < 0 || u + v > 1) continue;
    const float along = D3DXVec3Dot(&t.e2, &q) / det;
    if (along > 1e-4f && along < 1 - 1e-4f) {
      if (where) *where = from + direction * along;
      return true;
    }
  }
  return false;
}

class StencilShadowParkTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_EQ(graphics->SetLightning(true, 0xFF505050), S_OK);
    const D3DXVECTOR3 up(0, 1, 0);
    ASSERT_EQ(graphics->SetCamera(&kEye, &kAt, &up), S_OK);
    // As in the sample: the texture the park names is found under "./data/".
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    const std::string data = DataDirectory();
    ASSERT_EQ(chdir(data.substr(0, data.rfind('/')).c_str()), 0);
    IObject* object = nullptr;
    graphics->AddRef();  // the reference the factory hands to the scene
    const HRESULT loaded =
        CreateModelScene("3ds", ("./" + data.substr(data.rfind('/') + 1) + "/park.3ds").c_str(), graphics, &object);
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_EQ(loaded, S_OK) << log.Text();
    park = static_cast<IModel*>(object);
    ASSERT_EQ(graphics->AddGeometry(park), S_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    park->SetMatrix(identity);
    ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);

    // Everything that stands on the ground; the ground itself lies at and
    // below y = 0, as do the solids' bottoms.
    GeometryBuffers buffers{};
    ASSERT_EQ(park->GetBuffers(&buffers), S_OK);
    const D3DXVECTOR3* positions = buffers.vertexBuffer->GetPositions();
    const uint16_t* indices = buffers.indexBuffer->GetIndices();
    for (unsigned i = 0; i + 2 < buffers.indexBuffer->GetCount(); i += 3) {
      const D3DXVECTOR3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
      if (std::max({a.y, b.y, c.y}) <= 0.01f) continue;
      standing.push_back({a, b - a, c - a});
    }
    ASSERT_GT(standing.size(), 1000u);
  }
  void TearDown() override {
    if (park) park->Release();
    GraphicsTest::TearDown();
  }

  // The point and four around it, `margin` away.
  static std::vector<D3DXVECTOR3> AndAround(const D3DXVECTOR3& p, float margin) {
    return {p, p + D3DXVECTOR3(margin, 0, 0), p - D3DXVECTOR3(margin, 0, 0), p + D3DXVECTOR3(0, 0, margin),
            p - D3DXVECTOR3(0, 0, margin)};
  }

  IModel* park = nullptr;
  std::vector<Triangle> standing;
};

TEST_F(StencilShadowParkTest, TreesAndBenchesShadowTheGroundAndNothingElseDoes) {
  // Ground points the camera sees with room around them.
  struct GroundPoint {
    D3DXVECTOR3 at;
    Pixel pixel;
  };
  std::vector<GroundPoint> seen;
  for (float x = -280; x <= 280; x += 10) {
    for (float z = -280; z <= 280; z += 10) {
      const D3DXVECTOR3 at(x, 0, z);
      const Pixel pixel = Project(Device(), at);
      if (pixel.x < 3 || pixel.y < 3 || pixel.x > 636 || pixel.y > 476) continue;
      bool hidden = false;
      for (const D3DXVECTOR3& p : AndAround(at, 4)) hidden = hidden || Blocked(standing, kEye, p);
      if (!hidden) seen.push_back({at, pixel});
    }
  }
  ASSERT_GT(seen.size(), 1000u);

  int treeShadows = 0, benchShadows = 0;
  const float angles[] = {0.3f, 2.4f, 4.3f};
  for (float angle : angles) {
    const D3DXVECTOR3 light(150 * std::cos(angle), 150, 150 * std::sin(angle));
    SCOPED_TRACE("light at " + std::to_string(light.x) + ", " + std::to_string(light.z));
    const D3DLIGHT9 l = PointLight(light.x, light.y, light.z);
    ASSERT_EQ(graphics->SetLight(0, true, &l), S_OK);
    ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);

    std::vector<const GroundPoint*> lit, shadowed;
    int leaks = 0, missing = 0;
    for (const GroundPoint& g : seen) {
      int blocked = 0;
      D3DXVECTOR3 blocker;
      for (const D3DXVECTOR3& p : AndAround(g.at, 4)) blocked += Blocked(standing, p, light, &blocker);
      const BYTE stencil = StencilAt(Device(), g.pixel);
      if (blocked == 0) {
        lit.push_back(&g);
        if (stencil != 0 && leaks++ < 5)
          ADD_FAILURE() << "shadow on lit ground at " << g.at.x << ", " << g.at.z << " (pixel " << g.pixel.x << ", "
                        << g.pixel.y << ")";
      } else if (blocked == 5) {
        shadowed.push_back(&g);
        if (stencil == 0 && missing++ < 5)
          ADD_FAILURE() << "no shadow at " << g.at.x << ", " << g.at.z << " (pixel " << g.pixel.x << ", " << g.pixel.y
                        << ")";
        auto near = [&](const D3DXVECTOR3& base, float radius) {
          return std::hypot(blocker.x - base.x, blocker.z - base.z) < radius;
        };
        for (const D3DXVECTOR3& tree : kTrees) treeShadows += near(tree, 40);
        for (const D3DXVECTOR3& bench : kBenches) benchShadows += near(bench, 30);
      }
    }
    EXPECT_EQ(leaks, 0);
    EXPECT_EQ(missing, 0);
    ASSERT_GT(lit.size(), 500u);
    ASSERT_GT(shadowed.size(), 100u);
    // Darker under the solids than on the lit ground beside them.
    for (const GroundPoint* s : shadowed) {
      const GroundPoint* nearest = nullptr;
      float distance = 1e9f;
      for (const GroundPoint* g : lit) {
        const float d = std::hypot(g->at.x - s->at.x, g->at.z - s->at.z);
        if (d < distance) {
          distance = d;
          nearest = g;
        }
      }
      ASSERT_NE(nearest, nullptr);
      EXPECT_LT(Brightness(Device(), s->pixel) + 20, Brightness(Device(), nearest->pixel))
          << "at " << s->at.x << ", " << s->at.z;
    }
  }
  EXPECT_GT(treeShadows, 100);
  EXPECT_GT(benchShadows, 5);
}

}  // namespace
