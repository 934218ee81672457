// Counts the heap allocations of the whole benchmark process (every thread,
// the engine, the libraries and the OpenGL driver): every malloc-family call,
// and separately every operator new.
#pragma once

#include <cstdint>

uint64_t HeapAllocationCount();
uint64_t OperatorNewCount();
