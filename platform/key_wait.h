// Waits for one key press on the console itself, also when standard input is
// redirected: no echo, no line editing, and Ctrl+C arrives as an ordinary key.
// The console's settings are restored afterwards. A key that sends several
// bytes (cursor and function keys) is consumed whole. Where there is no
// console to read from, it returns at once.
#pragma once

namespace platform {

void waitForKey();

}  // namespace platform
