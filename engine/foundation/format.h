// The engine's printf-style formatting (one core for 8-bit and UTF-16 output, into
// buffers, streams or strings) and the list-numbering text forms.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <functional>

#include "engine/foundation/string.h"

namespace tool {

// A stream sink: answers whether it accepted the unit.
using put_char = std::function<bool(char)>;
using put_wchar = std::function<bool(char16_t)>;

// Buffer forms write at most size - 1 units and a terminator, and answer the number of
// units the whole text has (so truncation can be detected).
int format_to_buffer(char* buffer, size_t size, const char* format, ...);
int vformat_to_buffer(char* buffer, size_t size, const char* format, va_list args);
int wformat_to_buffer(char16_t* buffer, size_t size, const char16_t* format, ...);
int vwformat_to_buffer(char16_t* buffer, size_t size, const char16_t* format, va_list args);
// Stream forms answer the number of units the stream accepted.
int format_to_stream(const put_char& put, const char* format, ...);
int wformat_to_stream(const put_wchar& put, const char16_t* format, ...);

string format(const char* format, ...);
string format_args(const char* format, va_list args);
ustring wformat(const char16_t* format, ...);
ustring wformat_args(const char16_t* format, va_list args);

// "mcmxciv" for 1994; thousands multiples carry an underscore ("v_" is 5000).
string roman_numeral(unsigned n, bool upper);
// 1 a, 26 z, 27 aa, ...
string alpha_numeral(unsigned n, bool upper);

}  // namespace tool
