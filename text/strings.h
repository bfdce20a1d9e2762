// The byte-string and number operations the tool applies to lines: every length, position
// and comparison counts bytes; numbers are read and written the way the tool's files hold
// them. Positions are 1-based.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace penmap::text {

// The first count bytes (count < 0: error 5).
std::string_view left(std::string_view s, long count);
// count bytes from start, to the end when count is omitted (start < 1 or count < 0: 5).
std::string_view mid(std::string_view s, long start, long count = -1);
// Position of the first pattern at or after start, or 0 (start < 1: error 5; over 32,767: 6).
int search(long start, std::string_view s, std::string_view pattern);
// Sign position and digits: 12 gives " 12", -3 gives "-3".
std::string number_text(std::int16_t value);
// Appends the number text (no trailing blank) to out.
void append_number_text(std::string& out, std::int16_t value);
// The longest number text, "-32768".
inline constexpr std::size_t kNumberTextMax = 6;
// Writes the number text at out (room for kNumberTextMax bytes); returns its end.
char* put_number_text(char* out, std::int16_t value);
// The number a text holds: leading blanks, a decimal number up to the first blank (sign,
// digits, fraction, exponent E/D) or &H / &O digits; anything else is 0. Too large: 6.
double numeric_value(std::string_view s);
// How many bytes of s numeric_value reads: leading blanks, the number, a type mark right
// after it ("%", "&", "!", "#"). 0 when s does not begin with a number (it reads as 0).
// Raises as numeric_value does.
std::size_t numeric_length(std::string_view s);
// Rounds to the nearest integer, a half to the even one; outside -32768..32767: error 6.
std::int16_t to_integer(double value);
// to_integer(numeric_value(s)), the way every field number is read; a plain integer (an
// optional sign and digits only) takes a shortcut with the same result.
std::int16_t integer_value(std::string_view s);

}  // namespace penmap::text
