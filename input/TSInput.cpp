// Placeholder until the input manager lands.
#include "input/IInput.h"

IInput* CreateInputObject() { return nullptr; }
