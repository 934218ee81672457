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
#include "sample/Sample.h"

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

// Ground points the camera sees with room around them, and where they land.
struct GroundPoint {
  D3DXVECTOR3 at;
  Pixel pixel;
};

// The ground seen from the camera, as the ray test classes it for one light.
struct GroundClasses {
  std::vector<const GroundPoint*> lit, shadowed;
  std::vector<D3DXVECTOR3> blockers;  // where each shadowed point's ray meets a solid
};

class ParkGroundTest : public StencilShadowParkTest {
 protected:
  void SetUp() override {
    StencilShadowParkTest::SetUp();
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
  }

  // Lit: no solid between the light and the point or the four around it;
  // shadowed: one between the light and all five.
  GroundClasses Classify(const D3DXVECTOR3& light) const {
    GroundClasses classes;
    for (const GroundPoint& g : seen) {
      int blocked = 0;
      D3DXVECTOR3 blocker;
      for (const D3DXVECTOR3& p : AndAround(g.at, 4)) blocked += Blocked(standing, p, light, &blocker);
      if (blocked == 0) classes.lit.push_back(&g);
      if (blocked == 5) {
        classes.shadowed.push_back(&g);
        classes.blockers.push_back(blocker);
      }
    }
    return classes;
  }

  std::vector<GroundPoint> seen;
};

// Rec. 601 luma of one pixel, and whether one of its channels is at its top.
float Luminance(D3DCOLOR c) {
  return 0.299f * float((c >> 16) & 0xFF) + 0.587f * float((c >> 8) & 0xFF) + 0.114f * float(c & 0xFF);
}
bool Clipped(D3DCOLOR c) { return ((c >> 16) & 0xFF) == 0xFF || ((c >> 8) & 0xFF) == 0xFF || (c & 0xFF) == 0xFF; }

struct GroundTone {
  float meanLuminance;
  float clippedShare;
};
GroundTone ToneOf(IDirect3DDevice9* device, const std::vector<const GroundPoint*>& points) {
  double sum = 0;
  size_t clipped = 0;
  for (const GroundPoint* g : points) {
    const D3DCOLOR c = d3d9test::ReadPixel(device, g->pixel.x, g->pixel.y);
    sum += Luminance(c);
    clipped += Clipped(c);
  }
  return {float(sum / points.size()), float(clipped) / float(points.size())};
}

// The light the sample moves over the park.
D3DLIGHT9 SampleLightAt(const D3DXVECTOR3& at) {
  D3DLIGHT9 light = SampleLight();
  light.Position = {at.x, at.y, at.z};
  return light;
}

TEST_F(ParkGroundTest, TreesAndBenchesShadowTheGroundAndNothingElseDoes) {
  int treeShadows = 0, benchShadows = 0;
  const float angles[] = {0.3f, 2.4f, 4.3f};
  for (float angle : angles) {
    const D3DXVECTOR3 light(150 * std::cos(angle), 150, 150 * std::sin(angle));
    SCOPED_TRACE("light at " + std::to_string(light.x) + ", " + std::to_string(light.z));
    const D3DLIGHT9 l = PointLight(light.x, light.y, light.z);
    ASSERT_EQ(graphics->SetLight(0, true, &l), S_OK);
    ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);

    const GroundClasses classes = Classify(light);
    int leaks = 0, missing = 0;
    for (const GroundPoint* g : classes.lit) {
      if (StencilAt(Device(), g->pixel) != 0 && leaks++ < 5)
        ADD_FAILURE() << "shadow on lit ground at " << g->at.x << ", " << g->at.z << " (pixel " << g->pixel.x << ", "
                      << g->pixel.y << ")";
    }
    for (size_t i = 0; i < classes.shadowed.size(); ++i) {
      const GroundPoint* g = classes.shadowed[i];
      if (StencilAt(Device(), g->pixel) == 0 && missing++ < 5)
        ADD_FAILURE() << "no shadow at " << g->at.x << ", " << g->at.z << " (pixel " << g->pixel.x << ", " << g->pixel.y
                      << ")";
      const D3DXVECTOR3& blocker = classes.blockers[i];
      auto near = [&](const D3DXVECTOR3& base, float radius) {
        return std::hypot(blocker.x - base.x, blocker.z - base.z) < radius;
      };
      for (const D3DXVECTOR3& tree : kTrees) treeShadows += near(tree, 40);
      for (const D3DXVECTOR3& bench : kBenches) benchShadows += near(bench, 30);
    }
    EXPECT_EQ(leaks, 0);
    EXPECT_EQ(missing, 0);
    ASSERT_GT(classes.lit.size(), 500u);
    ASSERT_GT(classes.shadowed.size(), 100u);
    // Darker under the solids than on the lit ground beside them.
    for (const GroundPoint* s : classes.shadowed) {
      const GroundPoint* nearest = nullptr;
      float distance = 1e9f;
      for (const GroundPoint* g : classes.lit) {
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

// Under the sample's light, lit grass reads clearly brighter than shadowed
// grass, and lit grass is not bleached to white.
TEST_F(ParkGroundTest, LitGroundIsClearlyBrighterThanShadowedGroundAndNotClipped) {
  for (float angle : {0.3f, 2.4f}) {
    const D3DXVECTOR3 at(150 * std::cos(angle), 150, 150 * std::sin(angle));
    SCOPED_TRACE("light at " + std::to_string(at.x) + ", " + std::to_string(at.z));
    const D3DLIGHT9 light = SampleLightAt(at);
    ASSERT_EQ(graphics->SetLight(0, true, &light), S_OK);
    ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
    const GroundClasses classes = Classify(at);
    ASSERT_GT(classes.lit.size(), 500u);
    ASSERT_GT(classes.shadowed.size(), 100u);
    const GroundTone lit = ToneOf(Device(), classes.lit), shadowed = ToneOf(Device(), classes.shadowed);
    EXPECT_GE(lit.meanLuminance, 1.6f * shadowed.meanLuminance)
        << "lit " << lit.meanLuminance << ", shadowed " << shadowed.meanLuminance;
    EXPECT_LT(lit.clippedShare, 0.05f);
  }
}

// Without shadows the ground shows the light's fall-off: brighter under the
// light than far from it, and nowhere bleached.
TEST_F(ParkGroundTest, StandardPathShowsTheFallOffWithoutClipping) {
  ASSERT_EQ(graphics->SetStencilShadow(false), S_OK);
  const D3DXVECTOR3 at(150 * std::cos(4.3f), 150, 150 * std::sin(4.3f));
  const D3DLIGHT9 light = SampleLightAt(at);
  ASSERT_EQ(graphics->SetLight(0, true, &light), S_OK);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  std::vector<const GroundPoint*> under, far, all;
  for (const GroundPoint& g : seen) {
    const float distance = std::hypot(g.at.x - at.x, g.at.z - at.z);
    if (distance < 60) under.push_back(&g);
    if (distance > 300) far.push_back(&g);
    all.push_back(&g);
  }
  ASSERT_GT(under.size(), 20u);
  ASSERT_GT(far.size(), 20u);
  const GroundTone near = ToneOf(Device(), under), distant = ToneOf(Device(), far), ground = ToneOf(Device(), all);
  EXPECT_GT(near.meanLuminance, 1.3f * distant.meanLuminance)
      << "under the light " << near.meanLuminance << ", far " << distant.meanLuminance;
  EXPECT_LT(ground.clippedShare, 0.05f);
}

}  // namespace
