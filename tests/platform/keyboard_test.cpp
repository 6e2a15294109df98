// The keyboard model: key texts, the typematic repeat and the bounded buffer.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/key_repeat_routine.h"

namespace vostek {
namespace {

// Feeds a Keyboard made-up host events, with times in microseconds, and checks the keys that Take
// hands out. Special keys give their text on key-down alone, while a Character key gets its text
// from the Text event fed after it. Repeat adds the repeats due by the given time, so a test moves
// the clock itself and drains the buffer until Empty. The last test stands apart and checks which
// stored byte routines give typematic codes.
HostEvent Down(HostKey key, int physical, bool repeat = false) {
  return HostEvent{HostEvent::Type::KeyDown, key, physical, repeat, 0};
}
HostEvent Up(HostKey key, int physical) { return HostEvent{HostEvent::Type::KeyUp, key, physical, false, 0}; }
// A Text event names no physical key, so its character has to be matched with the key-down before
// it.
HostEvent Text(char32_t c, bool repeat = false) {
  return HostEvent{HostEvent::Type::Text, HostKey::Unknown, 0, repeat, c};
}

TEST(Keyboard, KeyTexts) {
  struct Case {
    HostKey key;
    char32_t character;
    KeyText expected;
  };
  // The explicit length 2 keeps the leading zero byte, where a plain C string would end.
  const Case cases[] = {
      {HostKey::Left, 0, KeyText("\0\x4B", 2)},
      {HostKey::Right, 0, KeyText("\0\x4D", 2)},
      {HostKey::Up, 0, KeyText("\0\x48", 2)},
      {HostKey::Down, 0, KeyText("\0\x50", 2)},
      {HostKey::Home, 0, KeyText("\0\x47", 2)},
      {HostKey::End, 0, KeyText("\0\x4F", 2)},
      {HostKey::Insert, 0, KeyText("\0\x52", 2)},
      {HostKey::Delete, 0, KeyText("\0\x53", 2)},
      {HostKey::F1, 0, KeyText("\0\x3B", 2)},
      {HostKey::F10, 0, KeyText("\0\x44", 2)},
      {HostKey::F11, 0, KeyText("\0\x85", 2)},
      {HostKey::F12, 0, KeyText("\0\x86", 2)},
      {HostKey::Enter, 0, "\r"},
      {HostKey::KeypadEnter, 0, "\r"},
      {HostKey::Backspace, 0, "\b"},
      {HostKey::Escape, 0, "\x1b"},
      {HostKey::Tab, 0, "\t"},
      {HostKey::Character, U' ', " "},
      {HostKey::Character, U'n', "n"},
      {HostKey::Character, U'\u00E5', "\x86"},
      {HostKey::Character, U'\u00E6', "\x91"},
      {HostKey::Character, U'\u00C6', "\x92"},
      // Code page 865: ø, Ø and ¤ take the places of ¢, ¥ and », which cannot be typed.
      {HostKey::Character, U'\u00F8', "\x9B"},
      {HostKey::Character, U'\u00D8', "\x9D"},
      {HostKey::Character, U'\u00A4', "\xAF"},
      {HostKey::Character, U'\u00A2', ""},
      {HostKey::Character, U'\u00A5', ""},
      {HostKey::Character, U'\u00BB', ""},
      {HostKey::Character, U'\u20AC', ""},
      {HostKey::Unknown, 0, ""},
  };
  for (const Case& c : cases) {
    Keyboard k;
    k.Feed(Down(c.key, 7), 0);
    if (c.character) k.Feed(Text(c.character), 0);
    EXPECT_EQ(k.Take(), c.expected) << static_cast<int>(c.key) << " " << static_cast<int>(c.character);
    EXPECT_TRUE(k.Empty());
  }
}

// Collects the moments of the keys the keyboard gives while a key is held.
std::vector<std::int64_t> RepeatMoments(Keyboard& k, std::int64_t until) {
  std::vector<std::int64_t> moments;
  // Steps of 1000 us mean that a repeat is seen at the first whole millisecond at or after it is
  // due.
  for (std::int64_t t = 0; t <= until; t += 1000) {
    k.Repeat(t);
    // Draining at each step keeps the bounded buffer from filling up and ties each key to its own
    // moment.
    while (!k.Empty()) {
      k.Take();
      moments.push_back(t);
    }
  }
  return moments;
}

TEST(Keyboard, FastTypematicAfterTheRoutine) {
  Keyboard k;
  k.SetTypematic({0, 0});
  k.Feed(Down(HostKey::Right, 1), 0);
  std::vector<std::int64_t> m = RepeatMoments(k, 400000);
  // Press at 0, first repeat after 250 ms, then every 1/30 s.
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[0], 0);
  EXPECT_EQ(m[1], 250000);
  EXPECT_EQ(m[2], 284000);  // 283333 us, seen on the next millisecond
  EXPECT_EQ(m[4], 350000);
  // Due at about 383333 us; the next one, near 416667, lies past the end of the loop, which leaves
  // six.
  EXPECT_EQ(m[5], 384000);
  k.Feed(Up(HostKey::Right, 1), 400000);
  EXPECT_TRUE(RepeatMoments(k, 2000000).empty());
}

TEST(Keyboard, DefaultTypematicIsThePcDefault) {
  const Typematic t;
  EXPECT_EQ(t.DelayMicros(), 500000);
  EXPECT_EQ(t.PeriodMicros(), 91666);  // 10.9 per second
  // Delay code 3 gives (3 + 1) * 250 ms. Rate code 31 gives (8 + 7) * 8 / 240 s by the PC
  // keyboard's rate formula.
  EXPECT_EQ((Typematic{3, 31}.DelayMicros()), 1000000);
  EXPECT_EQ((Typematic{3, 31}.PeriodMicros()), 500000);  // 2 per second
}

TEST(Keyboard, OnlyTheLastKeyPressedRepeats) {
  Keyboard k;
  k.SetTypematic({0, 0});
  k.Feed(Down(HostKey::Left, 1), 0);
  k.Feed(Down(HostKey::Character, 2), 100000);
  k.Feed(Text(U' '), 100000);
  EXPECT_EQ(k.Take(), KeyText("\0\x4B", 2));
  EXPECT_EQ(k.Take(), " ");
  // The second key went down at 100000, and its 250 ms delay ends at 350000; one microsecond
  // earlier nothing may come.
  k.Repeat(349999);
  EXPECT_TRUE(k.Empty());
  k.Repeat(350000);
  EXPECT_EQ(k.Take(), " ");
  // Releasing the first key does not stop the second.
  k.Feed(Up(HostKey::Left, 1), 360000);
  // One period after 350000 is about 383333, so one more space is due by now.
  k.Repeat(384000);
  EXPECT_EQ(k.Take(), " ");
}

TEST(Keyboard, HostRepeatsIgnoredAndBufferBounded) {
  Keyboard k;
  k.Feed(Down(HostKey::Left, 1), 0);
  k.Feed(Down(HostKey::Left, 1, true), 10);
  k.Feed(Down(HostKey::Left, 1, true), 20);
  k.Take();
  EXPECT_TRUE(k.Empty());
  // A held character key: the host repeats its key-down and its text; neither is a press.
  k.Feed(Down(HostKey::Character, 2), 30);
  k.Feed(Text(U' '), 30);
  // The events stay below the default delay of 500 ms and Repeat is not called, so a second space
  // could come only from the host's repeats.
  for (int t = 40; t < 200; t += 30) {
    k.Feed(Down(HostKey::Character, 2, true), t);
    k.Feed(Text(U' ', true), t);
  }
  EXPECT_EQ(k.Take(), " ");
  EXPECT_TRUE(k.Empty());
  k.Feed(Up(HostKey::Character, 2), 200);
  // Each Enter has its own physical number and so counts as a new press; of the 40, the buffer
  // keeps 15.
  for (int i = 0; i < 40; ++i) k.Feed(Down(HostKey::Enter, 100 + i), i);
  int n = 0;
  while (!k.Empty()) k.Take(), ++n;
  EXPECT_EQ(n, 15);
  k.Repeat(1000000000);  // a long stall adds at most a buffer full
  n = 0;
  while (!k.Empty()) k.Take(), ++n;
  EXPECT_LE(n, 15);
}

TEST(KeyRepeatRoutine, RecognisesOnlyTheTypematicCall) {
  const std::array<std::uint8_t, 20> stored = {0x55, 0x16, 0x1E, 0x06, 0xB8, 0x05, 0x03, 0xB3, 0x00, 0xB7,
                                               0x00, 0xCD, 0x16, 0x07, 0x1F, 0x17, 0x5D, 0xCA, 0x00, 0x00};
  const auto t = RecogniseKeyRepeatRoutine(stored);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->delayCode, 0);
  EXPECT_EQ(t->rateCode, 0);

  struct Case {
    const char* what;
    int index;
    std::uint8_t value;
    bool recognised;
  };
  // Each case changes one byte of the accepted routine. Index 8 holds the rate code and index 10
  // the delay code, for which 3 is accepted and 4 refused.
  const Case cases[] = {
      {"slower rate", 8, 0x1F, true},
      {"longer delay", 10, 0x03, true},
      {"delay code out of range", 10, 0x04, false},
      {"other subfunction", 5, 0x06, false},
      {"other interrupt", 12, 0x21, false},
      {"unknown instruction", 0, 0xF4, false},
      {"unbalanced stack", 13, 0x90, false},
      {"no far return", 17, 0x90, false},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one changed byte does not carry over into the next.
    auto code = stored;
    code[static_cast<std::size_t>(c.index)] = c.value;
    EXPECT_EQ(RecogniseKeyRepeatRoutine(code).has_value(), c.recognised) << c.what;
  }
  EXPECT_FALSE(RecogniseKeyRepeatRoutine(std::array<std::uint8_t, 20>{}).has_value());
}

}  // namespace
}  // namespace vostek
