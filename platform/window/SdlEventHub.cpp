#include "platform/window/SdlEventHub.h"

#include <map>
#include <utility>

namespace {

std::map<int, SdlEventListener>& Listeners() {
  static auto* listeners = new std::map<int, SdlEventListener>();
  return *listeners;
}

int nextId = 1;

}  // namespace

int AddSdlEventListener(SdlEventListener listener) {
  int id = nextId++;
  Listeners()[id] = std::move(listener);
  return id;
}

void RemoveSdlEventListener(int id) { Listeners().erase(id); }

void DispatchSdlEvent(const SDL_Event& event) {
  // A listener may remove itself while it runs: walk a copy of the ids.
  std::map<int, SdlEventListener> current = Listeners();
  for (auto& [id, listener] : current) {
    if (Listeners().count(id)) listener(event);
  }
}
