// Host texts kept to their line, a word at a time: against a plain byte-by-byte reading, over
// texts of every length around a word's size, every byte value, tabs beside control bytes (a
// tab is below 0x20 too, and marks the byte after it in a word), and ends at every distance
// from the end of what may be read.
#include "export/line_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Reference(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
  }
  return out;
}

// Bytes drawn mostly from the interesting ones: the terminator, tab, other control bytes, space,
// 0x7F and high bytes.
std::string RandomText(std::mt19937& random, size_t length, bool withTerminators) {
  const unsigned char kPicks[] = {'\t', '\r', '\n', 0x1A, 0x01, 0x1F, ' ', 'a', 0x7F, 0x80, 0xFF};
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    unsigned char byte =
        random() % 3 == 0 ? kPicks[random() % sizeof kPicks] : static_cast<unsigned char>(random());
    if (!withTerminators && byte == 0) byte = 'z';
    text += static_cast<char>(byte);
  }
  return text;
}

TEST(LineTextTest, KeepToLineChangesExactlyTheControlBytesButTabWithinTheLength) {
  std::mt19937 random(1250);
  for (int round = 0; round < 4000; ++round) {
    const size_t capacity = random() % 40;
    const size_t length = capacity == 0 ? 0 : random() % (capacity + 1);
    std::string buffer = RandomText(random, capacity, true);
    const std::string before = buffer;
    SCOPED_TRACE(testing::Message() << "length " << length << ", capacity " << capacity);

    KeepToLine(&buffer[0], length, capacity);

    EXPECT_EQ(buffer.substr(0, length), Reference(before.substr(0, length)));
    EXPECT_EQ(buffer.substr(length), before.substr(length)) << "nothing past the text changes";
  }
}

TEST(LineTextTest, CopyToLineStopsAtTheTerminatorOrTheSpanAndKeepsTheTextToItsLine) {
  std::mt19937 random(1252);
  for (int round = 0; round < 4000; ++round) {
    const size_t span = 1 + random() % 40;
    // A terminator now and then, anywhere, or none within the span.
    std::string source = RandomText(random, span, false);
    if (random() % 2 == 0) source[random() % span] = '\0';
    const size_t expectedLength = source.find('\0') == std::string::npos ? span : source.find('\0');
    std::vector<char> text(span + 1, '#');
    SCOPED_TRACE(testing::Message() << "span " << span << ", text " << expectedLength);

    // Exactly the span's bytes: ASan catches a read past them.
    std::vector<unsigned char> exact(source.begin(), source.end());
    const size_t length = CopyToLine(text.data(), exact.data(), span);

    EXPECT_EQ(length, expectedLength);
    EXPECT_EQ(std::string(text.data(), length), Reference(source.substr(0, expectedLength)));
    EXPECT_EQ(text[length], '\0');
  }
}

}  // namespace
