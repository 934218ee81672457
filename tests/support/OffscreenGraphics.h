// What a graphics manager on an offscreen device needs around it besides a
// core (support/FakeCore.h): a window of the sample's size and its screen mode.
#pragma once

#include "graphics/ScreenMode.h"
#include "platform/base/WinTypes.h"

// The sample's screen mode: windowed 640 x 480, 32-bit colour, 24-bit depth, 8-bit stencil.
constexpr ScreenMode kSampleScreenMode{1, 640, 480, 32, 24, 8};

// A 640 x 480 window of the given style, its class registered on first use,
// on the SDL offscreen driver unless the environment names another.
HWND OpenOffscreenWindow(const char* className, const char* title, DWORD style);
