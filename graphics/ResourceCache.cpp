/*
 * Holds the process's single binding cache, built on first use.
 */
#include "graphics/ResourceCache.h"

ResourceCache& CurrentResources() {
  static ResourceCache cache;
  return cache;
}
