// The 3DS chunk parser behind the toolkit's database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file3ds/File3ds.h"

struct database3ds {
  std::vector<material3ds> materials;
  std::vector<mesh3ds> meshes;
};

// Parses a whole file into db. Returns 0, or an Error3ds number with the
// reason in error; db then holds whatever was read before the fault. Throws
// std::bad_alloc only when memory runs out, never for a count the bytes
// cannot back.
int Parse3ds(const uint8_t* bytes, size_t size, database3ds* db, std::string* error);
