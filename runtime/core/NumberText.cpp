#include "runtime/core/NumberText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kvrt {
namespace {

// Copies text as snprintf does: truncated to size - 1 bytes and terminated; the full length.
int Emit(char* buffer, std::size_t size, const char* text, std::size_t length) {
  if (size > 0) {
    const std::size_t copied = length < size ? length : size - 1;
    std::memcpy(buffer, text, copied);
    buffer[copied] = '\0';
  }
  return static_cast<int>(length);
}

template <typename Integer>
int EmitInteger(char* buffer, std::size_t size, Integer value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return Emit(buffer, size, text, static_cast<std::size_t>(result.ptr - text));
}

// Large enough for "%.101f" of the largest double, one digit more than the engine's widest.
constexpr std::size_t kDoubleText = 512;
constexpr int kLargestPrecision = 150;

// Whether value's exact decimal expansion has no nonzero digit after the last one that
// precision asks for in style.
bool EndsAt(double value, std::chars_format style, int precision) {
  // A double's exact expansion has at most 767 significant and 1074 fractional digits.
  char exact[1600];
  const int more = style == std::chars_format::fixed ? 1100 : 800;
  const auto result = std::to_chars(exact, exact + sizeof exact, value, style, precision + more);
  const char* digitsEnd = style == std::chars_format::fixed ? result.ptr : std::find(exact, result.ptr, 'e');
  return std::all_of(digitsEnd - more, digitsEnd, [](char c) { return c == '0'; });
}

// Adds one unit in the last place to the digits in [begin, end), skipping a '.'; whether
// it carried out of the first digit (which is then '0' like all the others).
bool Increment(char* begin, char* end) {
  for (char* digit = end; digit != begin;) {
    --digit;
    if (*digit == '.') continue;
    if (*digit != '9') {
      ++*digit;
      return false;
    }
    *digit = '0';
  }
  return true;
}

// Whether the digit at `place` (1 the first after the point, 0 the units, -1 the tens, ...)
// is the last of value's exact decimal expansion. A value that is not an integer is an odd
// multiple of 2^-n, whose expansion has exactly n digits after the point.
bool EndsAtPlace(double value, int place) {
  int exponent = 0;
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(std::frexp(std::fabs(value), &exponent), 53));
  exponent -= 53;
  while (mantissa != 0 && (mantissa & 1) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  return exponent < 0 && -exponent == place;
}

int EmitDouble(char* buffer, std::size_t size, double value, int precision, std::chars_format style, bool plus) {
  if (!std::isfinite(value) || precision < 0 || precision > kLargestPrecision) return -1;
  const bool fixed = style == std::chars_format::fixed;
  char text[kDoubleText];
  char* start = text;
  if (plus && !std::signbit(value)) *start++ = '+';
  char* const first = std::signbit(value) ? start + 1 : start;  // the first digit, after any sign
  // One digit more tells, in most cases, which way the last digit asked for goes.
  const auto longer = std::to_chars(start, text + sizeof text - 1, value, style, precision + 1);
  if (longer.ec != std::errc()) return -1;
  *longer.ptr = '\0';
  char* tail = fixed ? longer.ptr : std::find(first, longer.ptr, 'e');
  const char extra = tail[-1];
  // The place of the extra digit after the point tells most exact halves without a long
  // expansion; integers need one.
  const int place = fixed ? precision + 1 : precision + 1 - std::atoi(tail + 1);
  const bool half =
      extra == '5' && (std::trunc(value) == value ? EndsAt(value, style, precision + 1) : EndsAtPlace(value, place));
  if (extra == '5' && !half) {
    // About half a unit, not exactly: the digits after the extra one decide.
    const auto result = std::to_chars(start, text + sizeof text, value, style, precision);
    if (result.ec != std::errc()) return -1;
    return Emit(buffer, size, text, static_cast<std::size_t>(result.ptr - text));
  }
  // The digits without the extra one (and a lone '.'), one unit more when the extra one is
  // above half a unit or an exact half, which goes away from zero.
  char* cut = precision == 0 ? tail - 2 : tail - 1;
  std::memmove(cut, tail, static_cast<std::size_t>(longer.ptr - tail));
  std::size_t length = static_cast<std::size_t>(longer.ptr - tail + cut - text);
  text[length] = '\0';
  if ((extra > '5' || half) && Increment(first, cut)) {
    if (fixed) {
      std::memmove(first + 1, first, static_cast<std::size_t>(text + length - first));
      *first = '1';
      ++length;
    } else {
      // 9.96e+04 became 0.0e+04: 1.0e+05.
      *first = '1';
      char* exponent = cut + 1;
      const int power = std::atoi(exponent) + 1;
      *exponent++ = power < 0 ? '-' : '+';
      const int magnitude = power < 0 ? -power : power;
      if (magnitude < 10) *exponent++ = '0';
      exponent = std::to_chars(exponent, text + sizeof text, magnitude).ptr;
      length = static_cast<std::size_t>(exponent - text);
    }
  }
  return Emit(buffer, size, text, length);
}

}  // namespace

int FormatNumber(char* buffer, std::size_t size, const char* format, va_list args) {
  // va_arg advances args even when the caller keeps its own copy: only read once decided.
  if (std::strcmp(format, "%d") == 0) return EmitInteger(buffer, size, va_arg(args, int));
  if (std::strcmp(format, "%u") == 0) return EmitInteger(buffer, size, va_arg(args, unsigned));
  if (std::strcmp(format, "%lld") == 0 || std::strcmp(format, "%I64d") == 0) {
    return EmitInteger(buffer, size, va_arg(args, long long));
  }
  const bool exponent = std::strcmp(format, "%.*e") == 0;
  const bool signedExponent = std::strcmp(format, "%+.*e") == 0;
  const bool fixed = std::strcmp(format, "%.*f") == 0;
  if (!exponent && !signedExponent && !fixed) return -1;
  va_list copy;
  va_copy(copy, args);
  const int precision = va_arg(copy, int);
  const double value = va_arg(copy, double);
  va_end(copy);
  return EmitDouble(buffer, size, value, precision, fixed ? std::chars_format::fixed : std::chars_format::scientific,
                    signedExponent);
}

bool ParseDecimal(const char* text, double& value, char** end) {
  const char* digits = text[0] == '-' ? text + 1 : text;
  const bool decimalStart =
      (digits[0] >= '0' && digits[0] <= '9') || (digits[0] == '.' && digits[1] >= '0' && digits[1] <= '9');
  // strtod reads "0x..." as hexadecimal, from_chars stops at the 'x'.
  const bool hex = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if (!decimalStart || hex) return false;
  double parsed = 0;
  const auto result = std::from_chars(text, text + std::strlen(text), parsed, std::chars_format::general);
  if (result.ec != std::errc()) return false;
  // strtod sets ERANGE for results below the normal range; leave those to it.
  if (parsed != 0 && std::fabs(parsed) < DBL_MIN) return false;
  value = parsed;
  if (end) *end = const_cast<char*>(result.ptr);
  return true;
}

}  // namespace kvrt
