/*
 * Implements the text buffer: changes go through AppendChars or Assign, which allocate exactly
 * what is needed when the present buffer is too small and reuse it otherwise. Length excludes the
 * terminator and capacity includes it, so capacity is at least length + 1 once a buffer exists.
 * Copies use memmove and finish before an old buffer is freed, which lets a String take in a piece
 * of its own text.
 */
#include "core/String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

unsigned TextLength(const char* text) { return text ? static_cast<unsigned>(std::strlen(text)) : 0; }

}  // namespace

void CopyChars(char* destination, const char* source, unsigned count) { CopyCharsAt(destination, source, 0, count); }

void CopyCharsAt(char* destination, const char* source, unsigned offset, unsigned count) {
  if (destination == nullptr || source == nullptr || count == 0) return;
  std::memmove(destination + offset, source, count);
  destination[offset + count] = 0;
}

String::String(const String& other) { AppendChars(other.GetText(), other.length); }

// A null text counts as length 0 and leaves the String without a buffer.
String::String(const char* text) { AppendChars(text, TextLength(text)); }

String::~String() { std::free(data); }

void String::Release() {
  std::free(data);
  data = nullptr;
  capacity = 0;
  length = 0;
}

String& String::operator=(const String& other) {
  Assign(other.GetText(), other.length);
  return *this;
}

String& String::operator=(const char* text) {
  Assign(text, TextLength(text));
  return *this;
}

void String::Assign(const char* text, unsigned count) {
  // Three characters need 4 bytes. A buffer that is already large enough is kept, so a shorter
  // text does not shrink it.
  if (capacity < count + 1) {
    // The source may point into the buffer that is replaced: copy it first.
    char* fresh = static_cast<char*>(std::malloc(count + 1));
    if (fresh) CopyChars(fresh, text, count);
    Release();
    if (fresh == nullptr) return;
    data = fresh;
    capacity = count + 1;
  } else {
    CopyChars(data, text, count);
  }
  // CopyChars writes nothing for a count of 0; without this terminator an emptied String would
  // still show its old text.
  data[count] = 0;
  length = count;
}

void String::AppendChars(const char* text, unsigned count) {
  if (text == nullptr || count == 0) return;
  unsigned needed = length + count + 1;
  if (capacity < needed) {
    // Fill the new buffer before the old one is freed, so an addition that
    // points into this String's own text is still readable.
    char* fresh = static_cast<char*>(std::malloc(needed));
    if (fresh) {
      CopyChars(fresh, GetText(), length);
      CopyCharsAt(fresh, text, length, count);
    }
    // Release sets length to 0, so the sum is taken before it. After a failed allocation the old
    // text is gone too.
    unsigned newLength = length + count;
    Release();
    if (fresh == nullptr) return;
    data = fresh;
    capacity = needed;
    length = newLength;
    return;
  }
  CopyCharsAt(data, text, length, count);
  length += count;
}

String& String::Append(const String& other) {
  AppendChars(other.GetText(), other.length);
  return *this;
}

String& String::Append(const char* text) {
  AppendChars(text, TextLength(text));
  return *this;
}

String& String::Append(char c) {
  // A zero character is dropped, since it would end the text early while length went on counting.
  AppendChars(&c, c == 0 ? 0 : 1);
  return *this;
}

String& String::AppendNumber(unsigned value) {
  char scratch[32];
  std::snprintf(scratch, sizeof scratch, "%u", value);
  return Append(scratch);
}

String& String::AppendNumber(int value) {
  char scratch[32];
  std::snprintf(scratch, sizeof scratch, "%d", value);
  return Append(scratch);
}

bool String::operator==(const char* text) const {
  unsigned textLength = TextLength(text);
  if (textLength != length) return false;
  // Two empty texts are equal without a memcmp, as data may be null then; a null text also equals
  // an empty String.
  return length == 0 || std::memcmp(data, text, length) == 0;
}

String String::SubString(unsigned start, unsigned end) const {
  String result;
  // The end is exclusive and clamped: of "abcdef", 2 to 4 gives "cd" and 4 to 99 gives "ef".
  if (end > length) end = length;
  if (start < end) result.AppendChars(data + start, end - start);
  return result;
}

int String::FindFirstOf(const String& set, unsigned start) const {
  if (start >= length || set.length == 0) return -1;
  for (unsigned i = start; i < length; ++i) {
    if (std::memchr(set.data, data[i], set.length)) return static_cast<int>(i);
  }
  return -1;
}

int String::FindFirstNotOf(const String& set, unsigned start) const {
  // An empty set gives -1 here as well, not the start index.
  if (start >= length || set.length == 0) return -1;
  for (unsigned i = start; i < length; ++i) {
    if (!std::memchr(set.data, data[i], set.length)) return static_cast<int>(i);
  }
  return -1;
}

String String::operator+(const String& right) const {
  String result(*this);
  result.Append(right);
  return result;
}

String operator+(const char* left, const String& right) {
  String result(left);
  result.Append(right);
  return result;
}
