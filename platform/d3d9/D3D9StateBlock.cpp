/*
 * Fills a state block with the values a device starts from, and supplies the identity matrix and
 * the default light. SetDefaults zeroes each state table and then writes the entries listed, so a
 * state without a line of its own reads 0.
 */
#include "platform/d3d9/D3D9StateBlock.h"

#include <cstring>

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof(m));
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// White diffuse light shining along +z; the zeroed rest leaves ambient and specular black.
D3DLIGHT9 DefaultLight() {
  D3DLIGHT9 light;
  std::memset(&light, 0, sizeof(light));
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  return light;
}

// Overwrites the texture, stream and index pointers without calling Unbind, so the caller must
// first drop any binding references held through them.
void D3D9StateBlock::SetDefaults(bool autoDepthStencil) {
  std::memset(renderStates, 0, sizeof(renderStates));
  renderStates[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
  renderStates[D3DRS_ZWRITEENABLE] = TRUE;
  renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
  renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  renderStates[D3DRS_ALPHABLENDENABLE] = FALSE;
  renderStates[D3DRS_SPECULARENABLE] = FALSE;
  renderStates[D3DRS_STENCILENABLE] = FALSE;
  renderStates[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  renderStates[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  renderStates[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  renderStates[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  renderStates[D3DRS_STENCILREF] = 0;
  // All bits set, so stencil comparisons and writes use the full value.
  renderStates[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  renderStates[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  renderStates[D3DRS_LIGHTING] = TRUE;
  renderStates[D3DRS_AMBIENT] = 0;
  // One bit for each of red, green, blue and alpha: all four are written.
  renderStates[D3DRS_COLORWRITEENABLE] = 0xF;

  std::memset(stageStates, 0, sizeof(stageStates));
  for (DWORD stage = 0; stage < kMaxStages; ++stage) {
    // Only stage 0 is active. A disabled color operation ends the texture cascade, so stage 1
    // stops it until the application sets an operation there.
    stageStates[stage][D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    stageStates[stage][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stageStates[stage][D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stageStates[stage][D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    stageStates[stage][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stageStates[stage][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  }
  std::memset(samplerStates, 0, sizeof(samplerStates));
  for (DWORD sampler = 0; sampler < kMaxStages; ++sampler) {
    samplerStates[sampler][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    samplerStates[sampler][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    samplerStates[sampler][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
  }

  world = view = projection = IdentityMatrix();
  std::memset(&material, 0, sizeof(material));
  // Forgets the lights entirely rather than disabling them, so their indices count as never set.
  lights.clear();
  fvf = 0;
  for (D3D9Resource*& texture : textures) texture = nullptr;
  for (D3D9StreamBinding& stream : streams) stream = {nullptr, 0, 0};
  indices = nullptr;
}
