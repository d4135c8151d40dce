#include "platform/key_wait.h"

#include <windows.h>

#include "platform/console.h"
#include "platform/key_event.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

namespace platform {
namespace {

// The console input and its settings from before the wait, for a control
// event during the wait.
HANDLE waitingInput = INVALID_HANDLE_VALUE;
DWORD savedMode = 0;

// Ctrl+C is an ordinary key during the wait. A console that still makes an
// event of it (wine's console on a Unix terminal does: the terminal turns
// Ctrl+C into an interrupt signal) has the event handed to the wait as that
// key, so the wait ends as for any other key. Any other event (Ctrl+Break,
// the console window closing) ends the process as usual, once the settings
// are back.
BOOL WINAPI controlEventDuringWait(DWORD event) {
    if (event == CTRL_C_EVENT) {
        INPUT_RECORD ctrlC{};
        ctrlC.EventType = KEY_EVENT;
        ctrlC.Event.KeyEvent.bKeyDown = TRUE;
        ctrlC.Event.KeyEvent.wRepeatCount = 1;
        ctrlC.Event.KeyEvent.wVirtualKeyCode = 'C';
        ctrlC.Event.KeyEvent.uChar.UnicodeChar = 3;
        ctrlC.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
        DWORD written = 0;
        if (WriteConsoleInputW(waitingInput, &ctrlC, 1, &written) && written == 1) return TRUE;
    }
    SetConsoleMode(waitingInput, savedMode);
    return FALSE;  // the event then takes its usual course
}

}  // namespace

void waitForKey() {
    // Every line held is out before the wait.
    flushLines();
    // The console's own input buffer, whatever standard input is.
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) return;  // no console: nothing to wait for
    DWORD saved = 0;
    if (!GetConsoleMode(input, &saved)) {
        CloseHandle(input);
        return;
    }

    waitingInput = input;
    savedMode = saved;
    SetConsoleCtrlHandler(controlEventDuringWait, TRUE);

    // No line editing and no echo; Ctrl+C arrives as a key rather than as a
    // control event; keys arrive as key events rather than as escape
    // sequences, so one key is one event.
    const DWORD raw = saved & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                  ENABLE_VIRTUAL_TERMINAL_INPUT);
    if (SetConsoleMode(input, raw)) {
        INPUT_RECORD record;
        DWORD count = 0;
        while (ReadConsoleInputW(input, &record, 1, &count) && count == 1) {
            if (record.EventType != KEY_EVENT) continue;  // mouse, focus, size and menu events
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            KeyEvent event;
            event.virtualKey = key.wVirtualKeyCode;
            event.character = key.uChar.UnicodeChar;
            event.keyDown = key.bKeyDown != FALSE;
            if (keyEndsWait(event)) break;
        }
        SetConsoleMode(input, saved);
    }

    SetConsoleCtrlHandler(controlEventDuringWait, FALSE);
    waitingInput = INVALID_HANDLE_VALUE;
    CloseHandle(input);
}

}  // namespace platform
