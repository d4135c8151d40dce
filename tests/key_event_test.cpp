// Which console key events end the key wait.
#include <gtest/gtest.h>

#include "platform/key_event.h"

namespace {

using platform::KeyEvent;
namespace keys = platform::keys;

// Runs a table of events through keyEndsWait. A key going down ends the wait when it brings a
// character or is a function, cursor or editing key; modifiers, locks and the like do not.
// Releases do not either, except an Alt release that carries a character.
TEST(KeyEndsWait, CharacterFunctionCursorAndEditingKeysGoingDown) {
    struct Case {
        const char* title;
        // Filled in the order key code, character (0 when the key gives none), and whether the key
        // is going down.
        KeyEvent event;
        bool ends;
    };
    // The Alt pair near the end differs in the character alone: typing 0233 on the keypad with Alt
    // held delivers U+00E9 (0xE9 is 233) as Alt goes up, so that release counts as a typed
    // character.
    const Case cases[] = {
        {"a letter", {0x41, U'a', true}, true},
        {"Ctrl+C as an ordinary key", {0x43, 3, true}, true},
        {"Enter", {keys::kReturn, U'\r', true}, true},
        {"Escape", {keys::kEscape, 0x1B, true}, true},
        {"Backspace", {keys::kBackspace, 0x08, true}, true},
        {"Tab", {keys::kTab, U'\t', true}, true},
        {"a character beyond ASCII", {0xDE, U'\u00e9', true}, true},
        {"F1", {keys::kF1, 0, true}, true},
        {"F12", {keys::kF12, 0, true}, true},
        {"F24", {keys::kF24, 0, true}, true},
        {"cursor up", {keys::kUp, 0, true}, true},
        {"cursor left", {keys::kLeft, 0, true}, true},
        {"Home", {keys::kHome, 0, true}, true},
        {"Page Down", {keys::kPageDown, 0, true}, true},
        {"Insert", {keys::kInsert, 0, true}, true},
        {"Delete", {keys::kDelete, 0, true}, true},

        {"Shift alone", {keys::kShift, 0, true}, false},
        {"Ctrl alone", {keys::kControl, 0, true}, false},
        {"Alt alone", {keys::kAlt, 0, true}, false},
        {"left Shift alone", {keys::kLeftShift, 0, true}, false},
        {"right Alt alone", {keys::kRightAlt, 0, true}, false},
        {"Caps Lock", {keys::kCapsLock, 0, true}, false},
        {"Num Lock", {keys::kNumLock, 0, true}, false},
        {"Scroll Lock", {keys::kScrollLock, 0, true}, false},
        {"Windows key", {keys::kLeftWindows, 0, true}, false},
        {"Windows key on the right", {keys::kRightWindows, 0, true}, false},
        {"menu key", {keys::kApplications, 0, true}, false},
        {"Pause", {keys::kPause, 0, true}, false},

        // The release of the Enter that started the tool is still in the
        // console's input when the wait begins.
        {"Enter going up", {keys::kReturn, U'\r', false}, false},
        {"a letter going up", {0x41, U'a', false}, false},
        {"cursor key going up", {keys::kUp, 0, false}, false},
        {"Alt going up after Alt+0233", {keys::kAlt, U'\u00e9', false}, true},
        {"Alt going up alone", {keys::kAlt, 0, false}, false},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the title
        // tells which row failed.
        EXPECT_EQ(platform::keyEndsWait(c.event), c.ends) << c.title;
    }
}

}  // namespace
