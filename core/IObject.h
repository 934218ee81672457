// The root interface of every engine manager, object and resource.
#pragma once

#include "platform/base/WinTypes.h"

class String;

class IObject {
 public:
  virtual unsigned AddRef() = 0;
  virtual unsigned Release() = 0;
  virtual const String& GetClassName() = 0;
  virtual HRESULT Clone(IObject** out) = 0;

 protected:
  ~IObject() = default;  // only Release destroys an engine object
};
