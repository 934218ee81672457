// Tests that need a real X server run themselves again under xvfb-run, on
// SDL's x11 driver: the test starts the run and checks that it passed, and
// the run, marked by an environment switch, does the work.
#pragma once

// Whether a program of this name is on PATH.
bool HasProgram(const char* name);

// Runs this test program again under xvfb-run, on a screen of `screenDepth`
// bits per pixel, with only `testName` ("Suite.Test") selected and
// `childSwitch` set in its environment, and fails the current test unless
// that run passed. Leak checking is off in the run: the X11 path loads
// libraries that keep allocations for the life of the process, and the same
// engine paths are leak-checked under the offscreen driver.
void RunUnderXvfb(const char* childSwitch, const char* testName, int screenDepth = 24);
