/*
 * Pins down the text and the exact buffer size of String after construction, copying, assignment,
 * appending, cutting and joining. Capacity counts the terminator, so a buffer made for n
 * characters has n + 1, and a string that never needed one has 0. The searches and the CopyChars
 * helpers are checked at their limits, such as empty sets, zero counts and null pointers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/String.h"

namespace {

String WithCapacity(const char* text, unsigned capacity) {
  // Grow by appends of single characters to get a buffer of the given size
  // holding a shorter text.
  String s;
  // Each append grows the buffer by exactly one, so 99 appends give a capacity of 100. The
  // assignment then keeps that buffer, provided text is shorter than capacity.
  for (unsigned i = 0; i + 1 < capacity; ++i) s.Append('x');
  s = text;
  return s;
}

TEST(StringTest, EmptyStringsHaveNoBuffer) {
  const String made[] = {String(), String(static_cast<const char*>(nullptr)), String(""), String(String())};
  for (const String& s : made) {
    EXPECT_EQ(s.GetCapacity(), 0u);
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_STREQ(s.GetText(), "");
  }
}

TEST(StringTest, CopyAllocatesExactly) {
  String big = WithCapacity("abc", 100);
  ASSERT_EQ(big.GetCapacity(), 100u);
  String copy(big);
  // The copy is sized by the text, 3 + 1, and not by the source's buffer of 100.
  EXPECT_EQ(copy.GetCapacity(), 4u);
  EXPECT_STREQ(copy.GetText(), "abc");
}

TEST(StringTest, AssignmentReusesOrReallocates) {
  struct Case {
    const char* assigned;
    unsigned capacity;
    unsigned length;
  };
  // Each case starts from "abc" with a capacity of 4. Assignment never shrinks the buffer; it
  // replaces it only when the new text does not fit.
  const Case cases[] = {
      {"ab", 4, 2},    // fits: buffer kept
      {"abcd", 5, 4},  // too long: exactly n + 1
      {"", 4, 0},      // empty: buffer kept, reads ""
  };
  for (const Case& c : cases) {
    String s("abc");
    s = c.assigned;
    EXPECT_EQ(s.GetCapacity(), c.capacity) << c.assigned;
    EXPECT_EQ(s.GetLength(), c.length) << c.assigned;
    EXPECT_STREQ(s.GetText(), c.assigned);
  }
  String fromEmptyString("abc");
  fromEmptyString = String();
  EXPECT_EQ(fromEmptyString.GetCapacity(), 4u);
  EXPECT_STREQ(fromEmptyString.GetText(), "");
}

// Unlike construction from "", which leaves the capacity at 0, assigning "" makes a buffer of one
// character for the terminator.
TEST(StringTest, AssigningEmptyToNoBufferAllocatesTerminator) {
  String s;
  s = "";
  EXPECT_EQ(s.GetCapacity(), 1u);
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_STREQ(s.GetText(), "");
}

TEST(StringTest, EmptyAppendsChangeNothing) {
  String s;
  // A '\0' counts as no character, so even this append leaves the string without a buffer.
  s.Append("").Append(static_cast<const char*>(nullptr)).Append(String()).Append('\0');
  EXPECT_EQ(s.GetCapacity(), 0u);
  String t("abc");
  t.Append("").Append('\0');
  EXPECT_EQ(t.GetCapacity(), 4u);
  EXPECT_STREQ(t.GetText(), "abc");
}

TEST(StringTest, AppendGrowsToExactSize) {
  String s("abc");
  s.Append("de");
  EXPECT_EQ(s.GetCapacity(), 6u);
  EXPECT_STREQ(s.GetText(), "abcde");
  s.Append('f');
  EXPECT_EQ(s.GetCapacity(), 7u);
  EXPECT_EQ(s.GetLength(), 6u);
}

TEST(StringTest, AppendingItselfOrItsOwnTextIsSafe) {
  String s("ab");
  s.Append(s);
  EXPECT_STREQ(s.GetText(), "abab");

  // A text that points into the buffer being replaced.
  String t("hello");
  // The old buffer has to live until its text has been copied, because the argument points into
  // it.
  t.Append(t.GetText() + 1);
  EXPECT_STREQ(t.GetText(), "helloello");

  String u("hello");
  // "llo" fits into the 6 characters of "hello", so source and target overlap in one buffer.
  u = u.GetText() + 2;
  EXPECT_STREQ(u.GetText(), "llo");

  String v("abc");
  v = v;
  EXPECT_STREQ(v.GetText(), "abc");
}

TEST(StringTest, AppendNumber) {
  String s;
  // 4294967295 is the largest 32-bit unsigned value; taken as signed it would come out as -1.
  s.AppendNumber(4294967295u).Append(' ').AppendNumber(-5).Append(' ').AppendNumber(0u);
  EXPECT_STREQ(s.GetText(), "4294967295 -5 0");
}

TEST(StringTest, Equality) {
  EXPECT_TRUE(String() == "");
  EXPECT_TRUE(String() == nullptr);
  EXPECT_TRUE(String("abc") == "abc");
  EXPECT_FALSE(String("abc") == "ABC");
  // A prefix is not equal, whichever side is the longer one.
  EXPECT_FALSE(String("abc") == "abcd");
  EXPECT_FALSE(String("abc") == "ab");
}

TEST(StringTest, SubString) {
  struct Case {
    unsigned start, end;
    const char* expected;
  };
  // The end is exclusive and cut to the length, so 2..100 gives "cdef". A start at or after the
  // end, or past the text, gives an empty string without a buffer.
  const Case cases[] = {{2, 100, "cdef"}, {3, 3, ""}, {4, 2, ""}, {10, 20, ""}, {0, 6, "abcdef"}, {1, 2, "b"}};
  String source("abcdef");
  for (const Case& c : cases) {
    String sub = source.SubString(c.start, c.end);
    EXPECT_STREQ(sub.GetText(), c.expected) << c.start << ".." << c.end;
    EXPECT_EQ(sub.GetCapacity(), c.expected[0] ? std::strlen(c.expected) + 1 : 0u);
  }
  EXPECT_STREQ(source.GetText(), "abcdef");
  EXPECT_EQ(String().SubString(0, 5).GetCapacity(), 0u);
}

TEST(StringTest, CharacterSetSearches) {
  String line("key = v");
  // The blank after "key" is at 3, "v" at 6, and the length is 7, so a search from 7 finds
  // nothing.
  EXPECT_EQ(line.FindFirstOf(" =\t", 0), 3);
  EXPECT_EQ(line.FindFirstNotOf(" =", 3), 6);
  EXPECT_EQ(line.FindFirstOf(" =\t", 7), -1);
  EXPECT_EQ(line.FindFirstNotOf(" =", 7), -1);
  EXPECT_EQ(line.FindFirstOf(String(), 0), -1);
  // An empty set finds nothing here either, although no character of the line belongs to it.
  EXPECT_EQ(line.FindFirstNotOf(String(), 0), -1);
  EXPECT_EQ(line.FindFirstOf("z", 0), -1);
  EXPECT_EQ(String("   ").FindFirstNotOf(" ", 0), -1);
}

TEST(StringTest, Concatenation) {
  String joined = String("ab") + String("cd");
  EXPECT_STREQ(joined.GetText(), "abcd");
  EXPECT_EQ(joined.GetCapacity(), 5u);
  String prefixed = "x" + String("yz");
  EXPECT_STREQ(prefixed.GetText(), "xyz");
  EXPECT_EQ((String() + String()).GetCapacity(), 0u);
}

TEST(StringTest, CopyCharsWritesNothingForEmptyCopies) {
  char buffer[8] = "zzzzzzz";
  CopyChars(buffer, "abc", 0);
  CopyChars(nullptr, "abc", 3);
  CopyChars(buffer, nullptr, 3);
  // With a count of 0 not even the terminator is written, or the buffer would be cut at index 2.
  CopyCharsAt(buffer, "abc", 2, 0);
  EXPECT_STREQ(buffer, "zzzzzzz");
  // The copy adds a terminator; without it the text would read on into the remaining z's. The next
  // call starts at that terminator and overwrites it.
  CopyCharsAt(buffer, "ab", 0, 2);
  EXPECT_STREQ(buffer, "ab");
  CopyCharsAt(buffer, "cd", 2, 2);
  EXPECT_STREQ(buffer, "abcd");
}

}  // namespace
