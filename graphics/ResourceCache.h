// The Direct3D objects last bound through VB::Active, IB::Active and
// Texture::Active, one set for the whole process, so that binding what is
// bound already costs no device call. A cache names the object only, not the
// stream or stage.
#pragma once

class IDirect3DTexture9;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;

struct ResourceCache {
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  IDirect3DIndexBuffer9* indexBuffer = nullptr;

  // After a device reset nothing is bound.
  void Clear() { *this = ResourceCache(); }
};

ResourceCache& CurrentResources();
