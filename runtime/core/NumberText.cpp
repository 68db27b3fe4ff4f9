#include "runtime/core/NumberText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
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

// Large enough for "%.100f" of the largest double, the engine's widest request.
constexpr std::size_t kDoubleText = 512;

int EmitDouble(char* buffer, std::size_t size, double value, int precision, std::chars_format style, bool plus) {
  if (!std::isfinite(value) || precision < 0) return -1;
  char text[kDoubleText];
  char* first = text;
  if (plus && !std::signbit(value)) *first++ = '+';
  const auto result = std::to_chars(first, text + sizeof text, value, style, precision);
  if (result.ec != std::errc()) return -1;
  return Emit(buffer, size, text, static_cast<std::size_t>(result.ptr - text));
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
  const bool decimalStart = (digits[0] >= '0' && digits[0] <= '9') || (digits[0] == '.' && digits[1] >= '0' && digits[1] <= '9');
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
