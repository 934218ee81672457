/*
 * Decides whether a device setting asks for something the OpenGL renderer would not draw, and if
 * so puts a name to it. Each public check first rules out values that are drawn or that equal the
 * default, and then leaves the caller's IgnoredState untouched. Otherwise Describe writes the
 * optional text and Fill stores the key and index. The tables supply names and defaults for
 * render, texture-stage and sampler states. Nothing is remembered between calls, so logging a
 * state once is up to the caller.
 */
#include "platform/d3d9/D3D9IgnoredStates.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// The name also serves as the key handed out in IgnoredState, so it must point to storage that
// outlives the call, as string literals do.
struct NamedState {
  DWORD state;
  const char* name;
  DWORD defaultValue;  // Direct3D's; the renderer always draws as if this were set
};

constexpr DWORD kOne = 0x3F800000u;  // 1.0f
constexpr DWORD kSixtyFour = 0x42800000u;

// Render states the renderer does not apply. The ones it applies are in RenderStateIsDrawn.
constexpr NamedState kRenderStates[] = {
    {9, "D3DRS_SHADEMODE", 2},
    {15, "D3DRS_ALPHATESTENABLE", 0},
    {24, "D3DRS_ALPHAREF", 0},
    {25, "D3DRS_ALPHAFUNC", D3DCMP_ALWAYS},
    {26, "D3DRS_DITHERENABLE", 0},
    {28, "D3DRS_FOGENABLE", 0},
    {34, "D3DRS_FOGCOLOR", 0},
    {35, "D3DRS_FOGTABLEMODE", 0},
    {36, "D3DRS_FOGSTART", 0},
    {37, "D3DRS_FOGEND", kOne},
    {38, "D3DRS_FOGDENSITY", kOne},
    {48, "D3DRS_RANGEFOGENABLE", 0},
    {60, "D3DRS_TEXTUREFACTOR", 0xFFFFFFFFu},
    {128, "D3DRS_WRAP0", 0},
    {129, "D3DRS_WRAP1", 0},
    {130, "D3DRS_WRAP2", 0},
    {131, "D3DRS_WRAP3", 0},
    {132, "D3DRS_WRAP4", 0},
    {133, "D3DRS_WRAP5", 0},
    {134, "D3DRS_WRAP6", 0},
    {135, "D3DRS_WRAP7", 0},
    {136, "D3DRS_CLIPPING", TRUE},
    {140, "D3DRS_FOGVERTEXMODE", 0},
    {141, "D3DRS_COLORVERTEX", TRUE},
    {142, "D3DRS_LOCALVIEWER", TRUE},
    {143, "D3DRS_NORMALIZENORMALS", 0},
    {145, "D3DRS_DIFFUSEMATERIALSOURCE", 1},
    {146, "D3DRS_SPECULARMATERIALSOURCE", 2},
    {147, "D3DRS_AMBIENTMATERIALSOURCE", 0},
    {148, "D3DRS_EMISSIVEMATERIALSOURCE", 0},
    {151, "D3DRS_VERTEXBLEND", 0},
    {152, "D3DRS_CLIPPLANEENABLE", 0},
    {154, "D3DRS_POINTSIZE", kOne},
    {155, "D3DRS_POINTSIZE_MIN", kOne},
    {156, "D3DRS_POINTSPRITEENABLE", 0},
    {157, "D3DRS_POINTSCALEENABLE", 0},
    {158, "D3DRS_POINTSCALE_A", kOne},
    {159, "D3DRS_POINTSCALE_B", 0},
    {160, "D3DRS_POINTSCALE_C", 0},
    {161, "D3DRS_MULTISAMPLEANTIALIAS", TRUE},
    {162, "D3DRS_MULTISAMPLEMASK", 0xFFFFFFFFu},
    {163, "D3DRS_PATCHEDGESTYLE", 0},
    {166, "D3DRS_POINTSIZE_MAX", kSixtyFour},
    {167, "D3DRS_INDEXEDVERTEXBLENDENABLE", 0},
    {170, "D3DRS_TWEENFACTOR", 0},
    {171, "D3DRS_BLENDOP", 1},
    {172, "D3DRS_POSITIONDEGREE", 3},
    {173, "D3DRS_NORMALDEGREE", 1},
    {174, "D3DRS_SCISSORTESTENABLE", 0},
    {175, "D3DRS_SLOPESCALEDEPTHBIAS", 0},
    {176, "D3DRS_ANTIALIASEDLINEENABLE", 0},
    {178, "D3DRS_MINTESSELLATIONLEVEL", kOne},
    {179, "D3DRS_MAXTESSELLATIONLEVEL", kOne},
    {180, "D3DRS_ADAPTIVETESS_X", 0},
    {181, "D3DRS_ADAPTIVETESS_Y", 0},
    {182, "D3DRS_ADAPTIVETESS_Z", kOne},
    {183, "D3DRS_ADAPTIVETESS_W", 0},
    {184, "D3DRS_ENABLEADAPTIVETESSELLATION", 0},
    {185, "D3DRS_TWOSIDEDSTENCILMODE", 0},
    {186, "D3DRS_CCW_STENCILFAIL", D3DSTENCILOP_KEEP},
    {187, "D3DRS_CCW_STENCILZFAIL", D3DSTENCILOP_KEEP},
    {188, "D3DRS_CCW_STENCILPASS", D3DSTENCILOP_KEEP},
    {189, "D3DRS_CCW_STENCILFUNC", D3DCMP_ALWAYS},
    {190, "D3DRS_COLORWRITEENABLE1", 0xF},
    {191, "D3DRS_COLORWRITEENABLE2", 0xF},
    {192, "D3DRS_COLORWRITEENABLE3", 0xF},
    {193, "D3DRS_BLENDFACTOR", 0xFFFFFFFFu},
    {194, "D3DRS_SRGBWRITEENABLE", 0},
    {195, "D3DRS_DEPTHBIAS", 0},
    {198, "D3DRS_WRAP8", 0},
    {199, "D3DRS_WRAP9", 0},
    {200, "D3DRS_WRAP10", 0},
    {201, "D3DRS_WRAP11", 0},
    {202, "D3DRS_WRAP12", 0},
    {203, "D3DRS_WRAP13", 0},
    {204, "D3DRS_WRAP14", 0},
    {205, "D3DRS_WRAP15", 0},
    {206, "D3DRS_SEPARATEALPHABLENDENABLE", 0},
    {207, "D3DRS_SRCBLENDALPHA", D3DBLEND_ONE},
    {208, "D3DRS_DESTBLENDALPHA", D3DBLEND_ZERO},
    {209, "D3DRS_BLENDOPALPHA", 1},
};

// Texture-stage states besides the colour and alpha operations and arguments.
constexpr NamedState kStageStates[] = {
    {7, "D3DTSS_BUMPENVMAT00", 0},           {8, "D3DTSS_BUMPENVMAT01", 0},
    {9, "D3DTSS_BUMPENVMAT10", 0},           {10, "D3DTSS_BUMPENVMAT11", 0},
    {11, "D3DTSS_TEXCOORDINDEX", 0},         {22, "D3DTSS_BUMPENVLSCALE", 0},
    {23, "D3DTSS_BUMPENVLOFFSET", 0},        {24, "D3DTSS_TEXTURETRANSFORMFLAGS", 0},
    {26, "D3DTSS_COLORARG0", D3DTA_CURRENT}, {27, "D3DTSS_ALPHAARG0", D3DTA_CURRENT},
    {28, "D3DTSS_RESULTARG", D3DTA_CURRENT}, {32, "D3DTSS_CONSTANT", 0},
};

// Indexed directly by the state's number, from D3DTSS_COLOROP = 1 to D3DTSS_ALPHAARG2 = 6. The
// empty entry fills slot 0, and the order must follow the enum.
const char* const kStageOperations[] = {"",
                                        "D3DTSS_COLOROP",
                                        "D3DTSS_COLORARG1",
                                        "D3DTSS_COLORARG2",
                                        "D3DTSS_ALPHAOP",
                                        "D3DTSS_ALPHAARG1",
                                        "D3DTSS_ALPHAARG2"};

constexpr NamedState kSamplerStates[] = {
    {1, "D3DSAMP_ADDRESSU", 1},
    {2, "D3DSAMP_ADDRESSV", 1},
    {3, "D3DSAMP_ADDRESSW", 1},
    {4, "D3DSAMP_BORDERCOLOR", 0},
    {5, "D3DSAMP_MAGFILTER", D3DTEXF_POINT},
    {6, "D3DSAMP_MINFILTER", D3DTEXF_POINT},
    {7, "D3DSAMP_MIPFILTER", D3DTEXF_NONE},
    {8, "D3DSAMP_MIPMAPLODBIAS", 0},
    {9, "D3DSAMP_MAXMIPLEVEL", 0},
    {10, "D3DSAMP_MAXANISOTROPY", 1},
    {11, "D3DSAMP_SRGBTEXTURE", 0},
    {12, "D3DSAMP_ELEMENTINDEX", 0},
    {13, "D3DSAMP_DMAPOFFSET", 0},
};

// Direct3D's largest light range; a range below it cuts the light off, which OpenGL cannot.
const float kMaxRange = std::sqrt(3.402823466e38f);
// The largest shininess exponent that fixed-function OpenGL accepts.
constexpr float kMaxShininess = 128.0f;
constexpr size_t kMaxLights = 8;

// Keys shared by several checks or return paths. Stage states and bound textures both use
// kStagesAboveZero, so the two count as the same ignored state.
const char kStagesAboveZero[] = "texture stages above 0";
const char kSamplersAboveZero[] = "samplers above 0";
const char kUnnamedRenderState[] = "D3DRENDERSTATETYPE";
const char kUnnamedStageState[] = "D3DTEXTURESTAGESTATETYPE";
const char kUnnamedSamplerState[] = "D3DSAMPLERSTATETYPE";
const char kLightRange[] = "D3DLIGHT9.Range";
const char kLightsPastEight[] = "lights past the eighth";
const char kShininess[] = "D3DMATERIAL9.Power";
const char kFvfSpecular[] = "D3DFVF_SPECULAR";
const char kFvfPointSize[] = "D3DFVF_PSIZE";
const char kFvfBlendWeights[] = "D3DFVF_XYZB1 to D3DFVF_XYZB5";
const char kFvfTexCoordSets[] = "texture coordinate sets after the first";

// The array is taken by reference so that its length is deduced and a table can grow without a
// separate count. Returns NULL for a number the table lacks, which callers treat as an unnamed
// state.
template <size_t N>
const NamedState* Find(const NamedState (&table)[N], DWORD state) {
  for (const NamedState& entry : table) {
    if (entry.state == state) return &entry;
  }
  return nullptr;
}

// The attribute lets the compiler check the arguments against the format. Text that does not fit
// the buffer is cut short but still terminated. When describe is off, the text is not written at
// all, so it must not be read.
__attribute__((format(printf, 2, 3))) void Describe(IgnoredState* out, const char* format, ...) {
  if (!out->describe) return;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(out->text, sizeof(out->text), format, arguments);
  va_end(arguments);
}

// Always returns true, so that a check can end by returning it.
bool Fill(IgnoredState* out, const char* key, DWORD index) {
  out->key = key;
  out->index = index;
  return true;
}

// True means this value is drawn as given. A false answer is not yet a verdict: IgnoredRenderState
// goes on to look for the state in the table and compare its default.
bool RenderStateIsDrawn(DWORD state, DWORD value) {
  switch (state) {
    case D3DRS_ZENABLE:
      return value == D3DZB_FALSE || value == D3DZB_TRUE;  // not D3DZB_USEW
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
      // The range covers factors 1 to 10. D3DBLEND_SRCALPHASAT, which is 11, falls outside it and
      // gets reported.
      return value >= D3DBLEND_ZERO && value <= D3DBLEND_INVDESTCOLOR;  // others draw as ONE
    case D3DRS_FILLMODE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_CULLMODE:
    case D3DRS_ZFUNC:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SPECULARENABLE:
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_LIGHTING:
    case D3DRS_AMBIENT:
    case D3DRS_COLORWRITEENABLE:
      return true;
    default:
      return false;
  }
}

bool IsStageOperation(DWORD type) { return type >= D3DTSS_COLOROP && type <= D3DTSS_ALPHAARG2; }

// The stage-0 operations and arguments the renderer's combiner has.
bool StageOperationIsDrawn(DWORD type, DWORD value) {
  // The range holds DISABLE, SELECTARG1, SELECTARG2 and MODULATE, 1 to 4. D3DTOP_MODULATE2X is 5
  // and fails.
  if (type == D3DTSS_COLOROP || type == D3DTSS_ALPHAOP) return value >= D3DTOP_DISABLE && value <= D3DTOP_MODULATE;
  // The whole value is compared, so D3DTA_TEXTURE with D3DTA_COMPLEMENT (0x2 | 0x10 = 0x12) does
  // not match.
  return value == D3DTA_DIFFUSE || value == D3DTA_CURRENT || value == D3DTA_TEXTURE;  // no modifiers
}

// Defaults that depend on the stage have to be worked out here, since the table holds one value
// per state. Setting D3DTOP_DISABLE on stage 1 therefore counts as a default, but on stage 0 it
// does not.
DWORD StageDefault(DWORD stage, DWORD type) {
  switch (type) {
    case D3DTSS_COLOROP:
      return stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    case D3DTSS_ALPHAOP:
      return stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    case D3DTSS_COLORARG1:
    case D3DTSS_ALPHAARG1:
      return D3DTA_TEXTURE;
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG2:
      return D3DTA_CURRENT;
    case 11:  // D3DTSS_TEXCOORDINDEX: each stage reads its own set
      return stage;
    default: {
      const NamedState* named = Find(kStageStates, type);
      // The 0 for an unnamed state is no real default. IgnoredTextureStageState checks for a name
      // before it trusts this value.
      return named != nullptr ? named->defaultValue : 0;
    }
  }
}

const char* StageStateName(DWORD type) {
  if (IsStageOperation(type)) return kStageOperations[type];
  const NamedState* named = Find(kStageStates, type);
  return named != nullptr ? named->name : nullptr;
}

}  // namespace

bool IgnoredRenderState(DWORD state, DWORD value, IgnoredState* out) {
  // Has to come before the table lookup, because the drawn states are not in kRenderStates and
  // would otherwise end up in the switch below as ignored.
  if (RenderStateIsDrawn(state, value)) return false;
  const NamedState* named = Find(kRenderStates, state);
  if (named != nullptr) {
    if (value == named->defaultValue) return false;
    Describe(out, "%s = %u", named->name, value);
    return Fill(out, named->name, 0);
  }
  // Reached by states missing from the table: a depth or blend value that RenderStateIsDrawn
  // turned down, or a number with no known name.
  switch (state) {
    case D3DRS_ZENABLE:
      Describe(out, "D3DRS_ZENABLE = %u (drawn as D3DZB_TRUE)", value);
      return Fill(out, "D3DRS_ZENABLE", 0);
    case D3DRS_SRCBLEND:
      Describe(out, "D3DRS_SRCBLEND = %u (drawn as D3DBLEND_ONE)", value);
      return Fill(out, "D3DRS_SRCBLEND", 0);
    case D3DRS_DESTBLEND:
      Describe(out, "D3DRS_DESTBLEND = %u (drawn as D3DBLEND_ONE)", value);
      return Fill(out, "D3DRS_DESTBLEND", 0);
    default:
      Describe(out, "%s %u = %u", kUnnamedRenderState, state, value);
      // Unnamed states share one key, so the state number goes into the index to keep them apart.
      // Named states are told apart by their key and pass 0.
      return Fill(out, kUnnamedRenderState, state);
  }
}

bool IgnoredTextureStageState(DWORD stage, DWORD type, DWORD value, IgnoredState* out) {
  const char* name = StageStateName(type);
  // An unnamed state has no known default, so it is reported whatever its value, even 0.
  if (name != nullptr && value == StageDefault(stage, type)) return false;
  // Everything not at its default above stage 0 gets one key and index 0, so a colour operation on
  // stage 1 and an argument on stage 3 count as one ignored state. The text describes whichever
  // call it was written for.
  if (stage > 0) {
    Describe(out, "texture stage %u: %s %u = %u", stage, name != nullptr ? name : kUnnamedStageState, type, value);
    return Fill(out, kStagesAboveZero, 0);
  }
  if (IsStageOperation(type)) {
    // The default was already let through above; this also accepts other values the combiner can
    // draw, such as D3DTOP_SELECTARG2. D3DTOP_ADD goes on to be reported.
    if (StageOperationIsDrawn(type, value)) return false;
    Describe(out, "%s = 0x%X of stage 0", name, value);
    return Fill(out, name, 0);
  }
  if (name != nullptr) {
    Describe(out, "%s = %u of stage 0", name, value);
    return Fill(out, name, 0);
  }
  Describe(out, "%s %u = %u of stage 0", kUnnamedStageState, type, value);
  return Fill(out, kUnnamedStageState, type);
}

bool IgnoredSamplerState(DWORD sampler, DWORD type, DWORD value, IgnoredState* out) {
  const NamedState* named = Find(kSamplerStates, type);
  if (named != nullptr && value == named->defaultValue) return false;
  const char* name = named != nullptr ? named->name : kUnnamedSamplerState;
  // Tested before the filter rule, so linear filtering on sampler 1 is reported although the same
  // value on sampler 0 is not.
  if (sampler > 0) {
    Describe(out, "sampler %u: %s %u = %u", sampler, name, type, value);
    return Fill(out, kSamplersAboveZero, 0);
  }
  // Filters are drawn point or linear: better filters come out linear.
  bool filter = type == D3DSAMP_MAGFILTER || type == D3DSAMP_MINFILTER || type == D3DSAMP_MIPFILTER;
  // NONE, POINT and LINEAR are 0, 1 and 2, so this lets all three through. D3DTEXF_ANISOTROPIC, 3,
  // is reported as drawn linear.
  if (filter && value <= D3DTEXF_LINEAR) return false;
  if (named == nullptr) {
    Describe(out, "%s %u = %u of sampler 0", name, type, value);
    return Fill(out, kUnnamedSamplerState, type);
  }
  Describe(out, "%s = %u of sampler 0%s", name, value, filter ? " (drawn as D3DTEXF_LINEAR)" : "");
  return Fill(out, name, 0);
}

bool IgnoredTexture(DWORD stage, IgnoredState* out) {
  // The texture itself is not passed in, so the caller has to leave out NULL ones.
  if (stage == 0) return false;
  Describe(out, "a texture on stage %u", stage);
  return Fill(out, kStagesAboveZero, 0);
}

bool IgnoredLight(DWORD index, const D3DLIGHT9& light, IgnoredState* out) {
  // Directional lights have no range in Direct3D either.
  if (light.Type == D3DLIGHT_DIRECTIONAL || !(light.Range < kMaxRange)) return false;
  Describe(out, "%s = %g of light %u (the light reaches beyond it)", kLightRange, static_cast<double>(light.Range),
           index);
  // The light's index appears in the text but not in the key, so short ranges on several lights
  // count as one ignored state.
  return Fill(out, kLightRange, 0);
}

bool IgnoredMaterial(const D3DMATERIAL9& material, IgnoredState* out) {
  // A power of exactly 128 passes, as does NaN; 200 is reported as drawn with 128.
  if (!(material.Power > kMaxShininess)) return false;
  Describe(out, "%s = %g (drawn as %g)", kShininess, static_cast<double>(material.Power),
           static_cast<double>(kMaxShininess));
  return Fill(out, kShininess, 0);
}

// Answers for one part per call, so a caller steps part from 0 to kFvfParts - 1 to learn of them
// all. The two arrays below must keep the same order, since part indexes both.
bool IgnoredFvf(DWORD fvf, unsigned part, IgnoredState* out) {
  // The position is a multi-bit code rather than a set of flags, so it is masked out and compared
  // as a number. D3DFVF_XYZRHW (0x004) lies below the blend-weight range and D3DFVF_XYZW (0x4002)
  // above it, so neither is taken for blend weights.
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  const bool present[kFvfParts] = {(fvf & D3DFVF_SPECULAR) != 0, (fvf & D3DFVF_PSIZE) != 0,
                                   position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5,
                                   ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) > 1};
  const char* const names[kFvfParts] = {kFvfSpecular, kFvfPointSize, kFvfBlendWeights, kFvfTexCoordSets};
  // The bound is tested first, which keeps an oversized part from reading past the array.
  if (part >= kFvfParts || !present[part]) return false;
  Describe(out, "%s in FVF 0x%X", names[part], fvf);
  return Fill(out, names[part], 0);
}

// The count leaves out the light being enabled: with 7 others on it is the eighth and fits, with 8
// it is reported. The text names the newly enabled light, though the one a draw leaves out may be
// another with a higher index.
bool IgnoredLightEnable(DWORD index, size_t enabledBefore, IgnoredState* out) {
  if (enabledBefore < kMaxLights) return false;
  Describe(out, "light %u, enabled with %zu others (a draw takes the 8 lowest indices)", index, enabledBefore);
  return Fill(out, kLightsPastEight, 0);
}
