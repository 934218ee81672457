/*
 * Holds the shared state in a function-local static, built on first use.
 */
#include "sample/SampleState.h"

SampleState& TheSampleState() {
  static SampleState state;
  return state;
}
