// The check of OpenGL errors that tests switch on (EnableGlErrorCheck in
// D3D9TestControl.h), kept apart from the renderer's work.
#pragma once

// With the check on, collects the errors the current context has raised,
// tagged with `where` (e.g. "Draw"). Off, it only tests the switch.
void CheckGlError(const char* where);
