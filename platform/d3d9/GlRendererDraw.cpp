// Turning the Direct3D state block into OpenGL state, and the draws.
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/d3d9/D3D9BufferData.h"
#include "platform/d3d9/D3D9Hooks.h"
#include "platform/d3d9/GlRenderer.h"

namespace {

// Direct3D puts pixel centres on integer coordinates and fills a pixel whose centre lies
// on a top or left edge. Moving everything by half a pixel, less a tiny amount, gives
// the same coverage under OpenGL's centres at half-integers.
constexpr float kPixelShift = 0.5f - 1.0f / 256.0f;

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX out;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][column];
      out.m[row][column] = sum;
    }
  }
  return out;
}

GLenum CompareFunction(DWORD value) {
  switch (value) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

GLenum StencilOperation(DWORD value) {
  switch (value) {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:  // Direct3D's INCR and DECR wrap around
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

GLenum BlendFactor(DWORD value) {
  switch (value) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    default:  // no match here: drawn as ONE, and the device logs the factor as ignored
      return GL_ONE;
  }
}

GLint TextureArgument(DWORD argument) {
  // At stage 0 the current colour is the diffuse colour.
  return (argument & D3DTA_SELECTMASK) == D3DTA_TEXTURE ? GL_TEXTURE : GL_PRIMARY_COLOR;
}

// One texture-stage operation as OpenGL's combiner: (mode, first source, second source).
void SetCombiner(GlStateCache& cache, DWORD op, DWORD arg1, DWORD arg2, GLenum modeName, GLenum source0Name,
                 GLenum source1Name) {
  switch (op) {
    case D3DTOP_SELECTARG1:
      cache.TexEnv(modeName, GL_REPLACE);
      cache.TexEnv(source0Name, TextureArgument(arg1));
      break;
    case D3DTOP_SELECTARG2:
      cache.TexEnv(modeName, GL_REPLACE);
      cache.TexEnv(source0Name, TextureArgument(arg2));
      break;
    case D3DTOP_MODULATE:
      cache.TexEnv(modeName, GL_MODULATE);
      cache.TexEnv(source0Name, TextureArgument(arg1));
      cache.TexEnv(source1Name, TextureArgument(arg2));
      break;
    default:  // DISABLE and anything this layer does not combine: the diffuse value passes
      cache.TexEnv(modeName, GL_REPLACE);
      cache.TexEnv(source0Name, GL_PRIMARY_COLOR);
      break;
  }
}

GlColor Color(const D3DCOLORVALUE& color) { return {color.r, color.g, color.b, color.a}; }

void ColorValue(const D3DCOLORVALUE& color, GLfloat out[4]) {
  out[0] = color.r;
  out[1] = color.g;
  out[2] = color.b;
  out[3] = color.a;
}

// OpenGL's spot cone for a Direct3D spot light. Direct3D lights fully inside the inner
// cone (Theta), not at all outside the outer one (Phi), and in between by
// ((cos a - cos Phi/2) / (cos Theta/2 - cos Phi/2)) ^ Falloff. OpenGL has one cone and
// cos(a) ^ exponent inside it: the cutoff is the outer cone, and the exponent makes
// both agree halfway between the cones. A hard-edged cone (Theta = Phi, or Falloff 0)
// gets exponent 0, full light up to the edge.
struct SpotCone {
  float cutoffDegrees;
  float exponent;
};

SpotCone SpotConeOf(const D3DLIGHT9& light) {
  constexpr double kDegrees = 57.29577951308232;
  constexpr double kHalfPi = 1.5707963267948966;
  const double outer = std::min(kHalfPi, std::max(0.0, 0.5 * static_cast<double>(light.Phi)));
  const double inner = std::min(outer, std::max(0.0, 0.5 * static_cast<double>(light.Theta)));
  SpotCone cone{static_cast<float>(outer * kDegrees), 0.0f};
  const double middle = 0.5 * (inner + outer);
  const double cosMiddle = std::cos(middle);
  if (inner < outer && light.Falloff > 0.0f && cosMiddle < 1.0 && cosMiddle > 0.0) {
    const double ratio = (cosMiddle - std::cos(outer)) / (std::cos(inner) - std::cos(outer));
    const double exponent = static_cast<double>(light.Falloff) * std::log(ratio) / std::log(cosMiddle);
    cone.exponent = static_cast<float>(std::min(128.0, std::max(0.0, exponent)));
  }
  return cone;
}

void SendLight(GlCalls& call, GLenum name, const D3DLIGHT9& light) {
  GLfloat value[4];
  ColorValue(light.Diffuse, value);
  call(glLightfv, name, GL_DIFFUSE, value);
  ColorValue(light.Specular, value);
  call(glLightfv, name, GL_SPECULAR, value);
  ColorValue(light.Ambient, value);
  call(glLightfv, name, GL_AMBIENT, value);
  if (light.Type == D3DLIGHT_DIRECTIONAL) {
    // OpenGL's directional position points toward the light.
    GLfloat direction[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
    call(glLightfv, name, GL_POSITION, direction);
    call(glLightf, name, GL_SPOT_CUTOFF, 180.0f);
    call(glLightf, name, GL_CONSTANT_ATTENUATION, 1.0f);
    call(glLightf, name, GL_LINEAR_ATTENUATION, 0.0f);
    call(glLightf, name, GL_QUADRATIC_ATTENUATION, 0.0f);
    return;
  }
  GLfloat position[4] = {light.Position.x, light.Position.y, light.Position.z, 1.0f};
  call(glLightfv, name, GL_POSITION, position);
  bool noAttenuation = light.Attenuation0 == 0.0f && light.Attenuation1 == 0.0f && light.Attenuation2 == 0.0f;
  call(glLightf, name, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.0f : light.Attenuation0);
  call(glLightf, name, GL_LINEAR_ATTENUATION, light.Attenuation1);
  call(glLightf, name, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
  if (light.Type == D3DLIGHT_SPOT) {
    GLfloat direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
    call(glLightfv, name, GL_SPOT_DIRECTION, direction);
    const SpotCone cone = SpotConeOf(light);
    call(glLightf, name, GL_SPOT_CUTOFF, cone.cutoffDegrees);
    call(glLightf, name, GL_SPOT_EXPONENT, cone.exponent);
  } else {
    call(glLightf, name, GL_SPOT_CUTOFF, 180.0f);
  }
}

// A texture stage that leaves the texture out: OpenGL's texture unit stays off.
bool TextureOff(const GlDraw& draw) {
  return draw.texture == 0 || draw.state->stageStates[0][D3DTSS_COLOROP] == D3DTOP_DISABLE;
}

bool NonNegative(const D3DCOLORVALUE& color) { return color.r >= 0.0f && color.g >= 0.0f && color.b >= 0.0f; }

// The most a light's attenuation multiplies it by (no attenuation: 1); negative when unbounded.
float AttenuationBound(const D3DLIGHT9& light) {
  if (light.Type == D3DLIGHT_DIRECTIONAL) return 1.0f;
  if (light.Attenuation0 == 0.0f && light.Attenuation1 == 0.0f && light.Attenuation2 == 0.0f) return 1.0f;
  if (!(light.Attenuation0 > 0.0f) || light.Attenuation1 < 0.0f || light.Attenuation2 < 0.0f) return -1.0f;
  return 1.0f / light.Attenuation0;
}

// Slack for normals and rotations that are unit length up to float rounding.
constexpr float kUnitSlack = 1e-4f;

// True when every normal the draw reads keeps its length at most 1 in eye space:
// stored no longer than 1, under a modelview whose 3 x 3 part is a rotation.
bool NormalsAtMostUnit(const GlDraw& draw, const D3DMATRIX& modelView) {
  for (int row = 0; row < 3; ++row) {
    for (int other = 0; other < 3; ++other) {
      float dot = 0.0f;
      for (int k = 0; k < 3; ++k) dot += modelView.m[row][k] * modelView.m[other][k];
      if (std::fabs(dot - (row == other ? 1.0f : 0.0f)) > kUnitSlack) return false;
    }
  }
  if (draw.layout.normalOffset < 0) return true;  // the current normal is (0, 0, 0)
  return draw.vertices->LongestNormalSquared(draw.vertexBase, draw.stride, static_cast<UINT>(draw.layout.normalOffset),
                                             draw.firstVertex, draw.vertexEnd) <= 1.0f + kUnitSlack;
}

// Direct3D clamps the lit diffuse and specular colours apart and adds them after
// texturing; OpenGL does the same with a separate specular colour, which costs the
// rasteriser a second colour for every pixel. Without a texture in between, one
// summed colour gives the same pixels, as long as no vertex's sum passes 1 (or
// drops below 0), where the two would clamp differently: true when the material
// and the lights cannot get there.
bool OneColorSumsExactly(const GlDraw& draw, const D3DMATRIX& modelView) {
  const D3D9StateBlock& state = *draw.state;
  if (!TextureOff(draw)) return false;
  const D3DMATERIAL9& material = state.material;
  bool specular = state.renderStates[D3DRS_SPECULARENABLE] != FALSE;
  if (!NonNegative(material.Ambient) || !NonNegative(material.Emissive) || !NonNegative(material.Diffuse) ||
      (specular && !NonNegative(material.Specular))) {
    return false;
  }
  const float power = std::min(128.0f, std::max(0.0f, material.Power));
  // A normal at most unit length keeps each cosine, and its power, at most this.
  const float cosine = 1.0f + kUnitSlack;
  const float specularFactor = std::pow(cosine, power);
  DWORD ambient = state.renderStates[D3DRS_AMBIENT];
  float bound[3] = {material.Emissive.r + ((ambient >> 16) & 0xFF) / 255.0f * material.Ambient.r,
                    material.Emissive.g + ((ambient >> 8) & 0xFF) / 255.0f * material.Ambient.g,
                    material.Emissive.b + (ambient & 0xFF) / 255.0f * material.Ambient.b};
  // A vertex colour stands for the diffuse material, and is at most 1.
  const bool vertexDiffuse = draw.layout.diffuseOffset >= 0;
  const float ma[3] = {material.Ambient.r, material.Ambient.g, material.Ambient.b};
  const float md[3] = {vertexDiffuse ? 1.0f : material.Diffuse.r, vertexDiffuse ? 1.0f : material.Diffuse.g,
                       vertexDiffuse ? 1.0f : material.Diffuse.b};
  const float ms[3] = {material.Specular.r, material.Specular.g, material.Specular.b};
  unsigned count = 0;
  for (const auto& entry : state.lights) {
    if (!entry.second.enabled || count >= 8) continue;
    ++count;
    const D3DLIGHT9& light = entry.second.light;
    float attenuation = AttenuationBound(light);
    if (attenuation < 0.0f || !NonNegative(light.Ambient) || !NonNegative(light.Diffuse) ||
        (specular && !NonNegative(light.Specular))) {
      return false;
    }
    const float la[3] = {light.Ambient.r, light.Ambient.g, light.Ambient.b};
    const float ld[3] = {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b};
    const float ls[3] = {light.Specular.r, light.Specular.g, light.Specular.b};
    for (int c = 0; c < 3; ++c) {
      float term = la[c] * ma[c] + ld[c] * md[c] * cosine;
      if (specular) term += ls[c] * ms[c] * specularFactor;
      bound[c] += attenuation * term;
    }
  }
  for (float channel : bound) {
    if (!(channel <= 1.0f)) return false;
  }
  return NormalsAtMostUnit(draw, modelView);
}

}  // namespace

void GlRenderer::ApplyRasterState(const D3D9StateBlock& state, bool pretransformed) {
  const DWORD* rs = state.renderStates;
  switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_CW:
      cache.Enable(GlStateCache::kCullFace, true);
      cache.CullFace(GL_BACK);
      break;
    case D3DCULL_CCW:
      cache.Enable(GlStateCache::kCullFace, true);
      cache.CullFace(GL_FRONT);
      break;
    default:
      cache.Enable(GlStateCache::kCullFace, false);
      break;
  }
  switch (rs[D3DRS_FILLMODE]) {
    case D3DFILL_POINT:
      cache.PolygonMode(GL_POINT);
      break;
    case D3DFILL_WIREFRAME:
      cache.PolygonMode(GL_LINE);
      break;
    default:
      cache.PolygonMode(GL_FILL);
      break;
  }
  // Without a depth-stencil buffer of its own, the device tests neither depth nor
  // stencil, whatever the window's framebuffer holds.
  bool depthTest = depthStencil && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  cache.Enable(GlStateCache::kDepthTest, depthTest);
  if (depthTest) {
    cache.DepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
    cache.DepthMask(rs[D3DRS_ZWRITEENABLE] != FALSE);
  }
  // Pre-transformed z = 1 lies on the far plane; keep it from being clipped.
  cache.Enable(GlStateCache::kDepthClamp, pretransformed);

  bool stencilTest = depthStencil && rs[D3DRS_STENCILENABLE] != FALSE;
  cache.Enable(GlStateCache::kStencilTest, stencilTest);
  if (stencilTest) {
    cache.StencilFunc(CompareFunction(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                      rs[D3DRS_STENCILMASK] & 0xFF);
    cache.StencilOp(StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
                    StencilOperation(rs[D3DRS_STENCILPASS]));
    cache.StencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
  }

  bool blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
  cache.Enable(GlStateCache::kBlend, blend);
  if (blend) cache.BlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
  DWORD writes = rs[D3DRS_COLORWRITEENABLE];
  // An X8R8G8B8 back buffer keeps alpha at 1.
  cache.ColorMask((writes & D3DCOLORWRITEENABLE_RED) != 0, (writes & D3DCOLORWRITEENABLE_GREEN) != 0,
                  (writes & D3DCOLORWRITEENABLE_BLUE) != 0, !opaqueAlpha && (writes & D3DCOLORWRITEENABLE_ALPHA) != 0);
}

void GlRenderer::ApplyTransformsAndLights(const GlDraw& draw) {
  const D3D9StateBlock& state = *draw.state;
  const FvfLayout& layout = draw.layout;
  if (layout.pretransformed) {
    // Positions arrive already in clip space (see ConvertPretransformed); nothing is lit.
    const D3DMATRIX identity = IdentityMatrix();
    cache.LoadMatrix(GL_PROJECTION, identity);
    cache.LoadMatrix(GL_MODELVIEW, identity);
    cache.Enable(GlStateCache::kLighting, false);
    cache.Enable(GlStateCache::kColorMaterial, false);
    return;
  }
  // Direct3D's row-vector matrices have the same 16 floats as OpenGL's column-major
  // transpose. The depth fix maps Direct3D's clip z in [0, w] to OpenGL's [-w, w].
  D3DMATRIX fix = IdentityMatrix();
  fix._33 = 2.0f;
  fix._43 = -1.0f;
  fix._41 = 2.0f * kPixelShift / static_cast<float>(width);
  fix._42 = -2.0f * kPixelShift / static_cast<float>(height);
  cache.LoadMatrix(GL_PROJECTION, Multiply(state.projection, fix));

  const D3DMATRIX modelView = Multiply(state.world, state.view);
  bool lit = state.renderStates[D3DRS_LIGHTING] != FALSE;
  cache.Enable(GlStateCache::kLighting, lit);
  if (lit) {
    unsigned next = 0;
    for (const auto& entry : state.lights) {
      if (!entry.second.enabled || next >= 8) continue;
      if (cache.LightChanged(next, entry.second.light, state.view)) {
        // Light positions are world space: OpenGL transforms them by the modelview of the
        // glLight call, so they go out under the view matrix alone.
        cache.LoadMatrix(GL_MODELVIEW, state.view);
        SendLight(call, GL_LIGHT0 + next, entry.second.light);
      }
      cache.Enable(static_cast<GlStateCache::Cap>(GlStateCache::kLight0 + next), true);
      ++next;
    }
    for (; next < 8; ++next) cache.Enable(static_cast<GlStateCache::Cap>(GlStateCache::kLight0 + next), false);

    DWORD ambient = state.renderStates[D3DRS_AMBIENT];
    cache.LightModelAmbient({((ambient >> 16) & 0xFF) / 255.0f, ((ambient >> 8) & 0xFF) / 255.0f,
                             (ambient & 0xFF) / 255.0f, (ambient >> 24) / 255.0f});
    // While colour tracking is on, OpenGL drops a diffuse material sent to it.
    if (layout.diffuseOffset < 0) cache.Enable(GlStateCache::kColorMaterial, false);
    const D3DMATERIAL9& material = state.material;
    cache.Material(GL_DIFFUSE, Color(material.Diffuse));
    cache.Material(GL_AMBIENT, Color(material.Ambient));
    cache.Material(GL_EMISSION, Color(material.Emissive));
    cache.Material(GL_SPECULAR, state.renderStates[D3DRS_SPECULARENABLE] ? Color(material.Specular) : GlColor{});
    cache.Shininess(std::min(128.0f, std::max(0.0f, material.Power)));
    // A vertex colour stands for the diffuse material, as Direct3D's COLORVERTEX default says.
    if (layout.diffuseOffset >= 0) cache.Enable(GlStateCache::kColorMaterial, true);
    cache.ColorControl(OneColorSumsExactly(draw, modelView) ? GL_SINGLE_COLOR : GL_SEPARATE_SPECULAR_COLOR);
  } else {
    cache.Enable(GlStateCache::kColorMaterial, false);
  }
  cache.LoadMatrix(GL_MODELVIEW, modelView);
}

void GlRenderer::ApplyTexture(const GlDraw& draw) {
  const D3D9StateBlock& state = *draw.state;
  DWORD colorOp = state.stageStates[0][D3DTSS_COLOROP];
  if (TextureOff(draw)) {
    cache.Enable(GlStateCache::kTexture2D, false);
    return;
  }
  cache.Enable(GlStateCache::kTexture2D, true);
  cache.BindTexture(draw.texture);
  // Direct3D's filters belong to the sampler stage, OpenGL's to the texture object:
  // the stage's state goes onto whichever texture is bound now.
  const DWORD* sampler = state.samplerStates[0];
  bool linearMin = sampler[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
  GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
  if (draw.textureLevels > 1 && sampler[D3DSAMP_MIPFILTER] == D3DTEXF_POINT) {
    minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  } else if (draw.textureLevels > 1 && sampler[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR) {
    minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  // Wrapping is OpenGL's default, as it is Direct3D's.
  cache.TextureFilters(draw.texture, minFilter, sampler[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  const DWORD* stage = state.stageStates[0];
  SetCombiner(cache, colorOp, stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2], GL_COMBINE_RGB, GL_SOURCE0_RGB,
              GL_SOURCE1_RGB);
  SetCombiner(cache, stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2], GL_COMBINE_ALPHA,
              GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA);
}

bool GlRenderer::ConvertPretransformed(const GlDraw& draw, const BYTE* first, UINT count) {
  // x, y are pixels with y down, z in [0, 1], rhw = 1 / w: rebuilt as clip coordinates
  // so that the rasteriser interpolates with the vertex's w.
  try {
    clipPositions.resize(static_cast<size_t>(count) * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  float pixelWidth = 2.0f / static_cast<float>(width);
  float pixelHeight = 2.0f / static_cast<float>(height);
  for (UINT i = 0; i < count; ++i) {
    const float* source = reinterpret_cast<const float*>(first + static_cast<size_t>(i) * draw.stride);
    float w = source[3] != 0.0f ? 1.0f / source[3] : 1.0f;
    float* target = &clipPositions[static_cast<size_t>(i) * 4];
    target[0] = ((source[0] + kPixelShift) * pixelWidth - 1.0f) * w;
    target[1] = (1.0f - (source[1] + kPixelShift) * pixelHeight) * w;
    target[2] = (2.0f * source[2] - 1.0f) * w;
    target[3] = w;
  }
  return true;
}

void GlRenderer::SetArrays(const GlDraw& draw, uintptr_t origin) {
  const FvfLayout& layout = draw.layout;
  GLsizei stride = static_cast<GLsizei>(draw.stride);
  // The address of a component of vertex 0: in client memory, or an offset into the bound buffer.
  auto at = [origin](int offset) { return reinterpret_cast<const void*>(origin + static_cast<uintptr_t>(offset)); };
  cache.EnableArray(GlStateCache::kVertexArray, true);
  if (layout.pretransformed) {
    // The converted positions are client memory, like the rest of a pre-transformed vertex.
    cache.Pointer(GlStateCache::kVertexArray, 4, GL_FLOAT, 0, clipPositions.data());
  } else {
    cache.Pointer(GlStateCache::kVertexArray, static_cast<GLint>(layout.positionSize), GL_FLOAT, stride, at(0));
  }
  cache.EnableArray(GlStateCache::kNormalArray, layout.normalOffset >= 0);
  if (layout.normalOffset >= 0) {
    cache.Pointer(GlStateCache::kNormalArray, 3, GL_FLOAT, stride, at(layout.normalOffset));
  } else {
    cache.CurrentNormal(0.0f, 0.0f, 0.0f);
  }
  cache.EnableArray(GlStateCache::kColorArray, layout.diffuseOffset >= 0);
  if (layout.diffuseOffset >= 0) {
    // D3DCOLOR bytes in memory are B, G, R, A.
    cache.Pointer(GlStateCache::kColorArray, GL_BGRA, GL_UNSIGNED_BYTE, stride, at(layout.diffuseOffset));
  } else {
    cache.CurrentColor({1.0f, 1.0f, 1.0f, 1.0f});
  }
  cache.EnableArray(GlStateCache::kTexCoordArray, layout.texCoordOffset >= 0);
  if (layout.texCoordOffset >= 0) {
    cache.Pointer(GlStateCache::kTexCoordArray, static_cast<GLint>(layout.texCoordSize), GL_FLOAT, stride,
                  at(layout.texCoordOffset));
  } else {
    cache.CurrentTexCoord({0.0f, 0.0f, 0.0f, 1.0f});
  }
}

void GlRenderer::ForgetBuffersDrawnInto(const D3D9StateBlock& state) {
  const DWORD* rs = state.renderStates;
  presented = false;
  if (rs[D3DRS_COLORWRITEENABLE] & 0xF) colorKnown = false;
  if (depthStencil && rs[D3DRS_ZENABLE] != D3DZB_FALSE && rs[D3DRS_ZWRITEENABLE]) depthKnown = false;
  // The stencil changes only where an operation other than KEEP may write it.
  bool stencilWrites = (rs[D3DRS_STENCILWRITEMASK] & 0xFF) != 0 &&
                       (rs[D3DRS_STENCILFAIL] != D3DSTENCILOP_KEEP || rs[D3DRS_STENCILZFAIL] != D3DSTENCILOP_KEEP ||
                        rs[D3DRS_STENCILPASS] != D3DSTENCILOP_KEEP);
  if (depthStencil && rs[D3DRS_STENCILENABLE] && stencilWrites) stencilKnown = false;
}

HRESULT GlRenderer::Draw(const GlDraw& draw) {
  MakeCurrent();
  cache.BindFramebuffer(GL_FRAMEBUFFER, BackBufferName());
  cache.Viewport(static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  const FvfLayout& layout = draw.layout;
  ApplyRasterState(*draw.state, layout.pretransformed);
  ApplyTransformsAndLights(draw);
  ApplyTexture(draw);

  UINT first = draw.firstVertex;
  uintptr_t origin = draw.vertexBase;  // vertex 0, in the buffer object
  if (layout.pretransformed) {
    // Converted on the CPU for every draw: the vertices come from the buffer's memory.
    const BYTE* vertex0 = draw.vertices->Bytes() + draw.vertexBase;
    bool indexed = draw.indices != nullptr || draw.rebasedIndices != nullptr;
    if (!indexed) {
      vertex0 += static_cast<size_t>(first) * draw.stride;
      if (!ConvertPretransformed(draw, vertex0, draw.vertexEnd - first)) return E_OUTOFMEMORY;
      first = 0;
    } else if (!ConvertPretransformed(draw, vertex0, draw.vertexEnd)) {
      return E_OUTOFMEMORY;
    }
    cache.BindBuffer(GL_ARRAY_BUFFER, 0);
    origin = reinterpret_cast<uintptr_t>(vertex0);
  } else {
    UINT begin = draw.vertexBase + first * draw.stride;
    UINT end = draw.vertexBase + (draw.vertexEnd - 1) * draw.stride + layout.size;
    cache.BindBuffer(GL_ARRAY_BUFFER, draw.vertices->Prepare(begin, end));
  }
  SetArrays(draw, origin);

  GLenum mode = draw.lines ? GL_LINES : GL_TRIANGLES;
  GLsizei count = static_cast<GLsizei>(draw.elementCount);
  if (draw.rebasedIndices != nullptr) {
    cache.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    call(glDrawRangeElements, mode, draw.firstVertex, draw.vertexEnd - 1, count, GL_UNSIGNED_INT, draw.rebasedIndices);
  } else if (draw.indices != nullptr) {
    UINT begin = draw.firstIndex * draw.indexSize;
    cache.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indices->Prepare(begin, begin + draw.elementCount * draw.indexSize));
    call(glDrawRangeElements, mode, draw.firstVertex, draw.vertexEnd - 1, count,
         draw.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(uintptr_t{begin}));
  } else {
    call(glDrawArrays, mode, static_cast<GLint>(first), count);
  }
  cache.DrewWithArrays();
  // Colour tracking leaves the last vertex colour in the diffuse material.
  if (draw.state->renderStates[D3DRS_LIGHTING] && layout.diffuseOffset >= 0 && !layout.pretransformed) {
    cache.ForgetMaterialDiffuse();
  }
  ForgetBuffersDrawnInto(*draw.state);
  d3d9hooks::CheckGlError("Draw");
  return D3D_OK;
}
