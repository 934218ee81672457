/*
 * Installs a new system and restores the previous one before deleting it; nested scopes must end
 * in reverse.
 */
#include "platform/window/SdlWindowScope.h"

#include <memory>

#include "platform/window/SdlWindowBackend.h"
#include "platform/window/WindowSystem.h"

SdlWindowScope::SdlWindowScope()
    : system(new WindowSystem(std::make_unique<SdlWindowBackend>())), previous(InstallWindowSystem(system)) {}

SdlWindowScope::~SdlWindowScope() {
  InstallWindowSystem(previous);
  delete system;
}
