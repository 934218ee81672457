// Every SDL event that the window layer's message pump takes from SDL's queue
// is offered to the listeners here first, so the input layer sees key, mouse
// and controller events without a second pump.
#pragma once

#include <functional>

union SDL_Event;

using SdlEventListener = std::function<void(const SDL_Event&)>;

// Returns an id for RemoveSdlEventListener.
int AddSdlEventListener(SdlEventListener listener);
void RemoveSdlEventListener(int id);
// Called by the pump for each event it takes.
void DispatchSdlEvent(const SDL_Event& event);
