/*
 * Sorts one key event by direction first, then by character, and last by key code.
 */
#include "platform/key_event.h"

namespace platform {
namespace {

bool isFunctionCursorOrEditingKey(std::uint16_t key) {
    // 0x21 to 0x28 takes in End, Home and the arrows.
    return (key >= keys::kF1 && key <= keys::kF24) || (key >= keys::kPageUp && key <= keys::kDown) ||
           key == keys::kInsert || key == keys::kDelete;
}

}  // namespace

bool keyEndsWait(const KeyEvent& event) {
    if (!event.keyDown) return event.virtualKey == keys::kAlt && event.character != 0;
    return event.character != 0 || isFunctionCursorOrEditingKey(event.virtualKey);
}

}  // namespace platform
