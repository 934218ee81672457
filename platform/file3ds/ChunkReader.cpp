/*
 * Reads little-endian values and nested chunks from a byte buffer it does not own. Each read
 * checks the remaining bytes first and, on failure, returns false with the position unchanged.
 * NextChunk hands out a child reader confined to one sub-chunk and moves this reader past it, so a
 * caller may leave a payload partly read.
 */
#include "platform/file3ds/ChunkReader.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kChunkHeaderSize = 6;

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

}  // namespace

bool ChunkReader::ReadU8(uint8_t* value) {
  if (Remaining() < 1) return false;
  *value = data[position++];
  return true;
}

bool ChunkReader::ReadU16(uint16_t* value) {
  if (Remaining() < 2) return false;
  *value = static_cast<uint16_t>(data[position] | (data[position + 1] << 8));
  position += 2;
  return true;
}

bool ChunkReader::ReadU32(uint32_t* value) {
  // The bytes are widened to unsigned before shifting, because a high byte of 0x80 or more shifted
  // by 24 would overflow a signed int.
  if (Remaining() < 4) return false;
  *value = static_cast<uint32_t>(data[position]) | (static_cast<uint32_t>(data[position + 1]) << 8) |
           (static_cast<uint32_t>(data[position + 2]) << 16) | (static_cast<uint32_t>(data[position + 3]) << 24);
  position += 4;
  return true;
}

bool ChunkReader::ReadFloat(float* value) {
  uint32_t bits;
  if (!ReadU32(&bits)) return false;
  std::memcpy(value, &bits, sizeof bits);
  return true;
}

bool ChunkReader::ReadString(std::string* text) {
  if (Remaining() == 0) return false;
  const void* terminator = std::memchr(data + position, 0, Remaining());
  if (terminator == nullptr) return false;
  const size_t length = static_cast<const uint8_t*>(terminator) - (data + position);
  text->assign(reinterpret_cast<const char*>(data + position), length);
  // The extra 1 steps over the terminator, which is not part of the text.
  position += length + 1;
  return true;
}

bool ChunkReader::Skip(size_t count) {
  if (Remaining() < count) return false;
  position += count;
  return true;
}

bool ChunkReader::NextChunk(uint16_t* id, ChunkReader* payload, std::string* error) {
  const size_t start = position;
  uint16_t chunkId = 0;
  uint32_t length = 0;
  if (Remaining() < kChunkHeaderSize) {
    *error = std::to_string(Remaining()) + " stray bytes at offset " + std::to_string(start) + " where a chunk ends";
    return false;
  }
  ReadU16(&chunkId);
  ReadU32(&length);
  // The length includes the 6 header bytes. Testing for less than 6 first keeps the subtraction
  // from wrapping: a length of 4 would otherwise become a huge payload size.
  if (length < kChunkHeaderSize || length - kChunkHeaderSize > Remaining()) {
    *error = "Chunk " + Hex(chunkId, 4) + " at offset " + std::to_string(start) + " has length " +
             std::to_string(length) + " but only " + std::to_string(Remaining() + kChunkHeaderSize) +
             " bytes are left in its parent (truncated or corrupt file)";
    // Back to the header, so that a failed call leaves the reader where it was.
    position = start;
    return false;
  }
  *id = chunkId;
  *payload = ChunkReader(data, position, start + length);
  // A chunk at offset 10 with length 20 has its payload from 16 to 30, and the next chunk starts
  // at 30.
  position = start + length;
  return true;
}
