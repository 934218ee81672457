// A bounds-checked little-endian reader over one chunk's payload of an
// in-memory 3DS file. Every read is checked against the payload's end; a
// sub-chunk is handed out only when its header and its whole length lie inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ChunkReader {
 public:
  ChunkReader() = default;
  ChunkReader(const uint8_t* data, size_t begin, size_t end) : data(data), position(begin), end(end) {}

  size_t Offset() const { return position; }
  size_t Remaining() const { return end - position; }
  bool AtEnd() const { return position == end; }

  bool ReadU8(uint8_t* value);
  bool ReadU16(uint16_t* value);
  bool ReadU32(uint32_t* value);
  bool ReadFloat(float* value);
  // A zero-terminated text that must end inside the payload.
  bool ReadString(std::string* text);
  bool Skip(size_t count);

  // The next sub-chunk: its id and a reader over its payload, and this reader
  // moves past it. False, with the reason in error, when the header or the
  // length does not fit in what remains.
  bool NextChunk(uint16_t* id, ChunkReader* payload, std::string* error);

 private:
  const uint8_t* data = nullptr;
  size_t position = 0;
  size_t end = 0;
};
