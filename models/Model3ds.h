// The 3DS loader's report of the toolkit's pending errors.
#pragma once

#include "platform/base/WinTypes.h"

// S_OK when no error is pending; else logs them all in one Error entry,
// clears them and returns E_FAIL.
HRESULT Print3DSErrors();
