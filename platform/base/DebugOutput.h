// The debugger output channel. Windows sends it to an attached debugger; here
// it is discarded unless TESSARONT_DEBUG_OUTPUT is set (then it goes to
// stderr), and tests can capture it.
#pragma once

#include <functional>

void OutputDebugStringA(const char* text);

// Replaces where debugger output goes; an empty function restores the default.
void SetDebugOutputSink(std::function<void(const char*)> sink);
