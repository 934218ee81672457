// Symbolic names of result codes, for log entries.
#pragma once

#include "platform/base/WinTypes.h"

// The name of a code ("E_FAIL", "D3DERR_DEVICELOST", "TSE_SUBFUNCTION"), or
// "Unknown" for a code the engine never produces.
const char* DXGetErrorString9(HRESULT hr);
