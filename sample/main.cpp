// The stencil-shadow demo program.
#include "sample/Sample.h"

int main() { return RunSample(); }
