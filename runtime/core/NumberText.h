#pragma once
// Exact conversions between doubles and decimal text for the C library calls the engine
// makes for every number it prints or parses. The C runtime's own versions are correct but
// slow on Windows; these give the same values, computed with the standard library's exact
// algorithms. Printed doubles round an exact half away from zero, as Microsoft's C runtime
// does: the engine's Windows build relies on it for toFixed, toPrecision and toExponential,
// where JavaScript requires it (MinGW's printf rounds a half to even).
#include <cstdarg>
#include <cstddef>

namespace kvrt {

// Writes what vsnprintf(buffer, size, format, args) would write, with halves rounded as
// above, when format is one the engine uses for numbers ("%d", "%u", "%lld", "%I64d",
// "%.*e", "%+.*e", "%.*f"; finite doubles only). Returns vsnprintf's result, or -1 when it
// does not handle the call; then args has not been read.
int FormatNumber(char* buffer, std::size_t size, const char* format, va_list args);

// Reads a decimal number as strtod(text, end) does, for text that starts with an optional
// '-' and a digit or a '.'. Returns false, with nothing stored, for any other text and for
// results out of the normal range (strtod reports those through errno).
bool ParseDecimal(const char* text, double& value, char** end);

}  // namespace kvrt
