// The demo's per-frame keyboard and mouse handling.
#pragma once

#include "platform/base/WinTypes.h"

class IInput;
class IGraphics;
class IModel;

// Reads keys and mouse, flips the rendering options, rebuilds the help text,
// moves and turns the camera and hands it to the graphics manager. Returns
// E_FAIL on Escape, S_FALSE when the input cannot be read, otherwise the
// result of SetCamera. skeletalModel may be NULL.
HRESULT InputProcess(IInput* input, IGraphics* graphics, IModel* skeletalModel);
