// The decision whether one console key event ends the key wait, apart from
// the console itself so that it can be checked on any system.
//
// Key codes are the virtual-key codes of the Windows console (the values are
// fixed there and repeated here, so this file needs no system header).
#pragma once

#include <cstdint>

namespace platform {

namespace keys {

constexpr std::uint16_t kBackspace = 0x08;
constexpr std::uint16_t kTab = 0x09;
constexpr std::uint16_t kReturn = 0x0D;
constexpr std::uint16_t kShift = 0x10;
constexpr std::uint16_t kControl = 0x11;
constexpr std::uint16_t kAlt = 0x12;
constexpr std::uint16_t kPause = 0x13;
constexpr std::uint16_t kCapsLock = 0x14;
constexpr std::uint16_t kEscape = 0x1B;
constexpr std::uint16_t kPageUp = 0x21;
constexpr std::uint16_t kPageDown = 0x22;
constexpr std::uint16_t kEnd = 0x23;
constexpr std::uint16_t kHome = 0x24;
constexpr std::uint16_t kLeft = 0x25;
constexpr std::uint16_t kUp = 0x26;
constexpr std::uint16_t kRight = 0x27;
constexpr std::uint16_t kDown = 0x28;
constexpr std::uint16_t kInsert = 0x2D;
constexpr std::uint16_t kDelete = 0x2E;
constexpr std::uint16_t kLeftWindows = 0x5B;
constexpr std::uint16_t kRightWindows = 0x5C;
constexpr std::uint16_t kApplications = 0x5D;
constexpr std::uint16_t kF1 = 0x70;
constexpr std::uint16_t kF12 = 0x7B;
constexpr std::uint16_t kF24 = 0x87;
constexpr std::uint16_t kNumLock = 0x90;
constexpr std::uint16_t kScrollLock = 0x91;
constexpr std::uint16_t kLeftShift = 0xA0;
constexpr std::uint16_t kRightAlt = 0xA5;

}  // namespace keys

// One key event as the console delivers it: the key, whether it went down or
// up, and the character it yields (0 for none).
struct KeyEvent {
    std::uint16_t virtualKey = 0;
    char32_t character = 0;
    bool keyDown = false;
};

// True when the event ends the wait: a key going down that yields a character
// (Ctrl+C included, since input processing is off during the wait), or a
// function, cursor or editing key going down. Shift, Ctrl, Alt, the Windows
// keys and the lock keys on their own do not, and no key going up does, with
// one exception: the character typed as Alt plus digits on the number pad
// arrives when Alt goes up.
bool keyEndsWait(const KeyEvent& event);

}  // namespace platform
