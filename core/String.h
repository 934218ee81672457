// The engine's 8-bit text type: an exact-fit heap buffer that reads as ""
// while it has none. Allocation failures leave the String empty, never throw.
#pragma once

// Copies count bytes and terminates at destination[count]; with a NULL
// pointer or a count of 0 it writes nothing at all. Overlap is allowed.
void CopyChars(char* destination, const char* source, unsigned count);
// As CopyChars, at destination + offset.
void CopyCharsAt(char* destination, const char* source, unsigned offset, unsigned count);

class String {
 public:
  String() = default;
  String(const String& other);
  String(const char* text);  // NOLINT: texts convert implicitly, as in every engine call
  virtual ~String();

  String& operator=(const String& other);
  String& operator=(const char* text);

  String& Append(const String& other);
  String& Append(const char* text);
  String& Append(char c);
  String& AppendNumber(unsigned value);
  String& AppendNumber(int value);

  bool operator==(const char* text) const;
  String SubString(unsigned start, unsigned end) const;
  int FindFirstOf(const String& set, unsigned start) const;
  int FindFirstNotOf(const String& set, unsigned start) const;
  String operator+(const String& right) const;

  const char* GetText() const { return data ? data : ""; }
  unsigned GetLength() const { return length; }
  // Bytes allocated, terminator included; for tests of the growth rules.
  unsigned GetCapacity() const { return capacity; }

 private:
  void Assign(const char* text, unsigned count);
  void AppendChars(const char* text, unsigned count);
  void Release();

  char* data = nullptr;
  unsigned capacity = 0;
  unsigned length = 0;
};

String operator+(const char* left, const String& right);
