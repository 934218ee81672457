// Placeholder until the graphics manager lands.
#include "graphics/IGraphics.h"

IGraphics* CreateGraphicsObject() { return nullptr; }
