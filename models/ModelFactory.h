// The models' creation functions, called by the core's object factory.
#pragma once

#include "platform/base/WinTypes.h"

class String;
class IGraphics;
class IObject;

// Makes a scene model for the types "3ds" and "d3map" (the latter never
// loads), handed out with one reference; takes over the graphics reference
// that the factory took for the object.
HRESULT CreateModelScene(const String& type, const String& command, IGraphics* graphics, IObject** out);
// Makes a skeletal model for the types "cal3d" and "md5" (the latter never
// loads), handed out with one reference; takes over the graphics reference
// that the factory took for the object.
HRESULT CreateModelSkel(const String& type, const String& command, IGraphics* graphics, IObject** out);
