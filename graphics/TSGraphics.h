// The graphics manager: owns the Direct3D object and device, the screen mode,
// lights and camera, the registered geometries, the resources, and draws the
// frame with standard lighting or with stencil shadow volumes.
#pragma once

#include "core/List.h"
#include "core/ObjectImpl.h"
#include "graphics/IB.h"
#include "graphics/IGraphics.h"
#include "graphics/LightSlot.h"
#include "graphics/ShadowCasterWarnings.h"
#include "graphics/Texture.h"
#include "graphics/VB.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx/D3DXMath.h"

class LogScope;

class TSGraphics final : public ObjectImpl<TSGraphics, IGraphics> {
 public:
  TSGraphics();
  TSGraphics(const TSGraphics&) = delete;
  TSGraphics& operator=(const TSGraphics&) = delete;

  const String& GetClassName() override;
  HRESULT Reserved(DWORD first, DWORD second) override;
  HRESULT SetCamera(const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) override;
  HRESULT GetCamera(D3DXVECTOR3* eye, D3DXVECTOR3* at, D3DXVECTOR3* up) override;
  bool IsWindowed() override;
  HRESULT SetScreenMode(const ScreenMode* mode) override;
  HRESULT GetScreenMode(ScreenMode* out) override;
  HRESULT SetLightning(bool enable, D3DCOLOR ambient) override;
  unsigned GetMaxActiveLights() override;
  HRESULT SetLight(unsigned index, bool enable, const D3DLIGHT9* light) override;
  HRESULT SetStencilShadow(bool enable) override;
  HRESULT UpdateAndRender(float elapsedSeconds) override;
  HRESULT RegisterGeometry(IGeometry* geometry) override;
  HRESULT RemoveGeometry(IGeometry* geometry) override;
  HRESULT CreateVB(DWORD fvf, unsigned vertexCount, bool dynamic, VB** out) override;
  HRESULT CreateIB(unsigned indexCount, bool dynamic, IB** out) override;
  HRESULT CreateTexture(const String& fileName, Texture** out) override;
  HRESULT DisableTexture(unsigned stage) override;
  IDirect3DDevice9* GetDevice() override;
  HRESULT Init(ICore* core, HWND window) override;
  HRESULT UpdateScreenMode() override;
  HRESULT AddGeometry(IGeometry* geometry) override;

  // Sets the engine's fixed states, lights, camera and projection again; runs
  // after device creation and after every reset.
  HRESULT SetRenderMode();
  bool CastsShadow(IGeometry* geometry);
  // Rebuilds the triangle connectivity of an index buffer from its indices.
  HRESULT GenConnectivityInfos(IB* ib);
  // Builds the caster's shadow volume for the slot's light and counts it into
  // the stencil buffer.
  HRESULT GenAndRenderShadVol(LightSlot* light, IGeometry* caster);

  // The scratch of positions that every dynamic vertex buffer shares.
  D3DXVECTOR3* GetPositionScratch() const { return positionScratch; }
  unsigned GetPositionScratchCapacity() const { return positionScratchCapacity; }
  // The dynamic buffer of the shadow volumes (D3DFVF_XYZ), NULL when none.
  VB* GetShadowVolumeVB() const { return shadowVolumeVB; }
  const LightSlot& GetLightSlot(unsigned slot) const { return lights[slot]; }
  bool IsResetPending() const { return resetPending; }

 private:
  friend class ObjectImpl<TSGraphics, IGraphics>;
  friend class VB;
  friend class IB;
  friend class Texture;
  ~TSGraphics();

  HRESULT CreateDevice(LogScope& scope);
  HRESULT ReleaseDefaultPoolObjects();
  HRESULT RecreateDefaultPoolObjects(LogScope& scope);
  HRESULT MakeVB(DWORD fvf, unsigned vertexCount, bool dynamic, VB** out, bool keepShadowVolume);
  HRESULT GrowPositionScratch(unsigned vertexCount, LogScope& scope);
  HRESULT KeepShadowVolumeFor(unsigned vertexCount, LogScope& scope);
  HRESULT RenderStandard(float elapsedSeconds);
  HRESULT RenderStencil(float elapsedSeconds);
  HRESULT RenderCasters();
  // Which of the manager's light slots a light record is, for the shadow
  // warnings; MAXACTIVELIGHTS for any other record.
  unsigned ShadowLightNumber(const LightSlot* light) const;
  DWORD TargetClearFlags() const;

  ICore* core = nullptr;
  List<IGeometry*> geometries;
  D3DXVECTOR3* positionScratch = nullptr;
  unsigned positionScratchCapacity = 0;
  List<VB> vertexBuffers;
  List<IB> indexBuffers;
  List<Texture> textures;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS presentParams{};
  D3DCAPS9 caps{};
  bool inFrame = false;
  bool resetPending = false;
  bool lightingEnabled = false;
  bool stencilShadowEnabled = false;
  D3DCOLOR ambient = 0;
  LightSlot lights[MAXACTIVELIGHTS]{};
  VB* shadowVolumeVB = nullptr;
  ShadowCasterWarnings shadowWarnings;
  D3DXVECTOR3 cameraEye{0.0f, 0.0f, -1.0f};
  D3DXVECTOR3 cameraAt{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 cameraUp{0.0f, 1.0f, 0.0f};
};
