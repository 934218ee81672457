// A texture loaded from an image file, kept with the name that loaded so the
// manager can load it again after a device reset.
#pragma once

#include "core/List.h"
#include "core/ObjectImpl.h"

class TSGraphics;
class IDirect3DTexture9;

// While a failed device reset leaves it without its Direct3D texture, Active
// fails with an entry until the next reset loads it again.
class Texture final : public ObjectImpl<Texture> {
 public:
  const String& GetClassName() override;
  // Binds the texture to a stage; S_FALSE when it is bound already.
  virtual HRESULT Active(unsigned stage);

  const String& GetName() const { return name; }
  // The Direct3D texture; NULL while a failed device reset left it without one.
  IDirect3DTexture9* GetD3DTexture() const { return d3dTexture; }

 private:
  friend class ObjectImpl<Texture>;
  friend class TSGraphics;
  void Destroy();

  String name;
  TSGraphics* owner = nullptr;
  IDirect3DTexture9* d3dTexture = nullptr;
};

template <>
inline bool ListElementMatches<Texture>(const Texture& stored, const Texture& wanted) {
  return stored.GetD3DTexture() != nullptr && stored.GetD3DTexture() == wanted.GetD3DTexture();
}
