// Text inside the tools is UTF-8 on every system: names as the directory
// search delivers them, paths handed to the files, console lines. Windows
// names files and writes to a console in UTF-16; its side of the platform
// converts at the boundary with these functions.
//
// A Windows name is any sequence of 16-bit units, not necessarily valid
// UTF-16: an unpaired surrogate is allowed in it. Such a unit is carried in
// the three-byte form that UTF-8 would give its value, and converted back to
// the same unit, so the file of that name is found, opened and written beside
// like any other. Conversion back to UTF-16 is exact and refuses any byte
// string that no name converts to, so a string that is no name never reaches
// a file of another name.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The number of bytes of the character that starts at `text[at]`: 2 to 4
// for a well-formed multi-byte sequence (the three-byte form of a surrogate
// included), otherwise 1 (an ASCII byte, or a byte that starts no character).
std::size_t characterLength(const std::string& text, std::size_t at);

// True for a surrogate's value (U+D800 to U+DFFF): a unit of UTF-16 that a
// Windows name may hold alone, but no character that UTF-8 readers take.
inline bool isSurrogate(char32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

// Decodes the character at `text[at]`: its value and its length in bytes.
// False for a byte that starts no character, a sequence cut short and a
// longer form than the value needs. The three-byte forms of surrogates
// (0xED 0xA0 to 0xBF) are taken, as a Windows name may hold them.
bool decodeCharacter(const std::string& text, std::size_t at, char32_t& value, std::size_t& length);

// True where a name is a sequence of 16-bit units (Windows), which may hold a
// lone surrogate: there the three-byte form of one stands for that unit of a
// name. Elsewhere a name is bytes, and those three bytes are not UTF-8, like
// any other byte that starts no character.
#ifdef _WIN32
inline constexpr bool kNamesHoldSurrogates = true;
#else
inline constexpr bool kNamesHoldSurrogates = false;
#endif

// As decodeCharacter, for the text of names as this system gives them: the
// three-byte form of a surrogate is a character only where names hold
// surrogates (kNamesHoldSurrogates); elsewhere it is three bytes that start
// no character.
bool decodeNameCharacter(const std::string& text, std::size_t at, char32_t& value, std::size_t& length);

// The number of bytes from `text[start]` on, at most `limit`, that hold whole
// characters only (each as long as characterLength says, read from
// `text[start]` on): a part of `text` that long never ends inside one. Looks
// at no more than the few bytes before the cut.
std::size_t wholeCharactersWithin(const std::string& text, std::size_t start, std::size_t limit);

// A name's 16-bit units as UTF-8. Every sequence converts; an unpaired
// surrogate becomes the three-byte form of its value.
std::string utf8FromUtf16(const std::u16string& units);

// The reverse of utf8FromUtf16: the units of the name that `text` is. False
// when no sequence of units converts to `text`: a byte that starts no
// character, a sequence cut short, a longer form than a character needs, a
// value past U+10FFFF, or a surrogate pair written as two three-byte forms
// (a pair converts to one four-byte form). `units` then holds nothing.
bool utf16FromUtf8(const std::string& text, std::u16string& units);

// Makes `text` UTF-8 for any reader: the three-byte form of each unpaired
// surrogate, which a UTF-8 reader refuses, becomes that of U+FFFD, the
// replacement character (as long). Other bytes stay as they are.
void replaceSurrogateForms(std::string& text);

// Units to show `text` on a console: as utf16FromUtf8, but every byte that
// is not part of a character (a model may hold any bytes in the names of its
// parts) shows as U+FFFD, the replacement character.
std::u16string utf16ForDisplay(const std::string& text);

}  // namespace platform
