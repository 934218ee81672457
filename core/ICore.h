// The core manager: window, message pump, manager registry, object factory.
#pragma once

#include "core/IObject.h"

class String;
class IGraphics;
class IInput;

class ICore : public IObject {
 public:
  virtual HRESULT Init(HINSTANCE instance, const String& title, unsigned width, unsigned height) = 0;
  virtual HRESULT Update() = 0;
  virtual bool IsActive() = 0;
  virtual bool IsRunning() = 0;
  virtual HRESULT CreateGraphics(IGraphics** out) = 0;
  virtual HRESULT CreateInput(IInput** out) = 0;
  virtual HRESULT CreateObject(const String& type, const String& command, IObject** out) = 0;
  virtual HRESULT SaveWindowRect() = 0;
  virtual HRESULT RestoreWindowRect() = 0;
  virtual HRESULT DetachManager(IObject* manager) = 0;

 protected:
  ~ICore() = default;
};

// Makes the core manager with one reference, which the caller owns.
HRESULT CreateCore(ICore** out);
