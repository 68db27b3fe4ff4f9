// The engine built for Windows prints and reads numbers through MinGW's C library
// (__mingw_vsnprintf, __mingw_strtod), which is exact but several times slower than the
// engine's other work. The link routes those calls here (ld --wrap); the formats the engine
// uses for numbers go to the standard library's exact conversions and the rest to MinGW.
#include <cstdarg>
#include <cstddef>

#include "runtime/core/NumberText.h"

extern "C" {

int __real___mingw_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args);
double __real___mingw_strtod(const char* text, char** end);

int __wrap___mingw_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
  const int written = kvrt::FormatNumber(buffer, size, format, args);
  return written >= 0 ? written : __real___mingw_vsnprintf(buffer, size, format, args);
}

double __wrap___mingw_strtod(const char* text, char** end) {
  double value = 0;
  return kvrt::ParseDecimal(text, value, end) ? value : __real___mingw_strtod(text, end);
}

}  // extern "C"
