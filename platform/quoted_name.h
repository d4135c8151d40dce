// Names in the lines that sidecheck and sideview print. A file name may hold
// any bytes: a line end, an escape character, a tab, bytes that are not
// UTF-8, or characters that reorder the text around them. Printed raw, such a
// name could start a line of its own ("ok t/ship.md3") or act on the
// terminal. So a name that holds one of them is printed in double quotes,
// with escapes that a script can undo (as git quotes a path):
//   \n \t \r \a \b \f \v   those control characters
//   \" \\                  a quote and a backslash
//   \ooo                   (three octal digits) any other control byte
//                          (U+0000 to U+001F, U+007F), and each byte that is
//                          not part of a UTF-8 character (the bytes ED A0 80,
//                          a surrogate's form, are three such bytes in a
//                          name of bytes: \355\240\200)
//   \uXXXX                 (four hex digits) a C1 control character (U+0080
//                          to U+009F), a character that changes the direction
//                          of text (U+061C, U+200E, U+200F, U+202A to U+202E,
//                          U+2066 to U+2069), a line or paragraph separator
//                          (U+2028, U+2029), and a lone surrogate of a Windows
//                          name (U+D800 to U+DFFF); it stands for that
//                          character's UTF-8 bytes
// Every other name is printed bare, as it is; a bare name never starts with a
// double quote. The form is the same on every system, but for two things: on
// Windows a backslash separates folders, and alone makes no quotes (within
// quotes it is written \\ there too); and only a Windows name holds a lone
// surrogate, which elsewhere is three bytes that are not UTF-8.
#pragma once

#include <string>

namespace platform {

// `name` as the lines print it: bare, or quoted as above.
std::string quotedName(const std::string& name);

// True for a character that changes the direction of the text around it
// (a direction mark, embedding, override or isolate); sideview's page shows
// these as \uXXXX too.
bool isDirectionControl(char32_t value);

}  // namespace platform
