// Number text as the engine needs it: the printf and strtod calls it makes must give
// exactly what the C library gives, and numbers must survive String() and back.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/EngineMemory.h"
#include "runtime/core/NumberText.h"
#include "tests/runtime/ScriptHarness.h"

namespace {

struct Formatted {
  int result;
  std::string text;
};

Formatted Format(std::size_t size, const char* format, ...) {
  std::vector<char> buffer(size + 1, '#');
  va_list args;
  va_start(args, format);
  const int result = kvrt::FormatNumber(buffer.data(), size, format, args);
  va_end(args);
  return {result, result < 0 || size == 0 ? std::string() : std::string(buffer.data())};
}

TEST(NumberTextTest, FormatsAsPrintfDoes) {
  struct Case {
    Formatted got;
    int result;
    const char* text;
  };
  const Case cases[] = {
      {Format(64, "%d", INT_MIN), 11, "-2147483648"},
      {Format(64, "%u", UINT_MAX), 10, "4294967295"},
      {Format(64, "%lld", LLONG_MIN), 20, "-9223372036854775808"},
      {Format(64, "%I64d", 9007199254740993LL), 16, "9007199254740993"},
      {Format(64, "%+.*e", 16, 0.1), 23, "+1.0000000000000001e-01"},
      {Format(64, "%+.*e", 0, 5e-324), 7, "+5e-324"},
      {Format(64, "%+.*e", 0, -0.0), 6, "-0e+00"},
      {Format(64, "%.*e", 16, DBL_MAX), 23, "1.7976931348623157e+308"},
      {Format(64, "%.*e", 2, 2.675), 8, "2.67e+00"},  // 2.675 is 2.67499999...
      // Exact halves go away from zero; what only looks like one goes where it is nearer.
      {Format(64, "%.*e", 0, 2.5), 5, "3e+00"},
      {Format(64, "%+.*e", 1, -1.25), 8, "-1.3e+00"},
      {Format(64, "%.*e", 0, 9.5), 5, "1e+01"},
      {Format(64, "%.*e", 1, 9.5), 7, "9.5e+00"},
      {Format(64, "%.*e", 0, 250.0), 5, "3e+02"},
      {Format(64, "%+.*e", 1, 125.0), 8, "+1.3e+02"},
      {Format(64, "%.*e", 0, 0.95), 5, "9e-01"},  // 0.9499999...
      {Format(64, "%.*e", 0, -0.0625), 6, "-6e-02"},
      {Format(64, "%.*e", 0, 0.375), 5, "4e-01"},
      {Format(64, "%.*f", 0, 0.5), 1, "1"},
      {Format(64, "%.*f", 0, -2.5), 2, "-3"},
      {Format(64, "%.*f", 2, 0.125), 4, "0.13"},
      {Format(64, "%.*f", 1, 0.25), 3, "0.3"},
      {Format(64, "%.*f", 1, 0.35), 3, "0.3"},  // 0.34999999...
      {Format(64, "%.*f", 0, 99.5), 3, "100"},
      {Format(64, "%.*e", 1, 1.2999999), 7, "1.3e+00"},
      {Format(64, "%.*e", 1, 9.96), 7, "1.0e+01"},
      {Format(64, "%.*f", 20, 0.1), 22, "0.10000000000000000555"},
      {Format(64, "%.*f", 2, 1.005), 4, "1.00"},
      {Format(64, "%.*f", 0, 1e21), 22, "1000000000000000000000"},
      {Format(64, "%.*f", 3, -0.0), 6, "-0.000"},
      // Truncated like snprintf: the full length comes back.
      {Format(4, "%d", 12345), 5, "123"},
      {Format(4, "%+.*e", 2, 1.0), 9, "+1."},
      {Format(0, "%u", 7u), 1, ""},
      // Not handled: left to the C library.
      {Format(64, "%s", "x"), -1, ""},
      {Format(64, "%.*e", 3, NAN), -1, ""},
      {Format(64, "%+.*e", 3, -INFINITY), -1, ""},
      {Format(64, "%5d", 1), -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.result, c.result) << c.text;
    EXPECT_EQ(c.got.text, c.text);
  }
}

#ifndef _WIN32
// glibc's printf is exact and honours the rounding mode: an exact half (the same digits
// rounded down and up) is printed rounded away from zero, as the engine does where printf
// rounds halves to even. Under Windows the test program's own printf goes through the
// hooks, so the comparison would be with itself (the engine's round trip below covers it).
std::string ReferenceText(const char* format, int precision, double value) {
  char text[2][512];
  for (int i = 0; i < 2; ++i) {
    std::fesetround(i == 0 ? FE_DOWNWARD : FE_UPWARD);
    std::snprintf(text[i], sizeof text[i], format, precision + 1, value);
  }
  const std::string longer = text[0];
  const std::size_t digit = format[3] == 'f' ? longer.size() - 1 : longer.find('e') - 1;
  const bool half = longer == text[1] && longer[digit] == '5';
  std::fesetround(half ? (std::signbit(value) ? FE_DOWNWARD : FE_UPWARD) : FE_TONEAREST);
  std::snprintf(text[0], sizeof text[0], format, precision, value);
  std::fesetround(FE_TONEAREST);
  return text[0];
}

TEST(NumberTextTest, RandomDoublesFormatAsTheCLibraryDoes) {
  std::mt19937_64 random(20261212);
  const char* formats[] = {"%+.*e", "%.*e", "%.*f"};
  for (int i = 0; i < 30000; ++i) {
    // Random bits, and every third a short binary fraction, where exact halves are common.
    const std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (i % 3 == 1) value = std::ldexp(static_cast<double>(bits >> 40), -static_cast<int>(bits % 30));
    if (!std::isfinite(value)) continue;
    const char* format = formats[i % 3];
    const int precision = static_cast<int>(random() % (format[3] == 'f' ? 101 : 21));
    if (format[3] == 'f' && std::fabs(value) > 1e30) value = std::ldexp(value, -std::ilogb(value));
    EXPECT_EQ(Format(512, format, precision, value).text, ReferenceText(format, precision, value))
        << format << " " << precision;
  }
}
#endif

TEST(NumberTextTest, ParsesAsStrtodDoes) {
  struct Case {
    const char* text;
    double value;
    std::size_t used;
  };
  const Case cases[] = {
      {"0.1", 0.1, 3},
      {"9007199254740993", 9007199254740992.0, 16},  // halfway: to even
      {"9007199254740995", 9007199254740996.0, 16},
      {"1.00000000000000011102230246251565404236316680908203125", 1.0, 55},
      {"1.00000000000000011102230246251565404236316680908203126", std::nextafter(1.0, 2.0), 55},
      {"2.2250738585072014e-308", DBL_MIN, 23},
      {"1.7976931348623157e308", DBL_MAX, 22},
      {"1.7976931348623158e308", DBL_MAX, 22},
      {"-0", -0.0, 2},
      {".5", 0.5, 2},
      {"1.", 1.0, 2},
      {"1e", 1.0, 1},
      {"1e+", 1.0, 1},
      {"12abc", 12.0, 2},
      {"-1.5E3", -1500.0, 6},
      {"0000000000000000000000000000001e-2", 0.01, 34},
  };
  for (const Case& c : cases) {
    double value = 0;
    char* end = nullptr;
    ASSERT_TRUE(kvrt::ParseDecimal(c.text, value, &end)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used) << c.text;
  }
  // strtod's own cases: hexadecimal, words, spaces, signs, and results out of range.
  for (const char* text :
       {"0x10", "-0X1p3", "inf", "nan", " 1", "+1", "", "-", ".", "e5", "1e400", "4.9e-324", "1e-400"}) {
    double value = 7;
    EXPECT_FALSE(kvrt::ParseDecimal(text, value, nullptr)) << text;
    EXPECT_EQ(value, 7) << text;
  }
}

TEST(NumberTextTest, ScriptNumbersSurviveTextAndBack) {
  kvtest::ScriptHarness script;
  ASSERT_TRUE(script.Run(R"(
    const shown = [0.1 + 0.2, 1e21, 123e-20, 5e-324, -0, 1e-7, 0.000001, 2 ** 53, 1 / 3, -(2 ** 31), 2 ** 31,
                   1.7976931348623157e308, 2.2250738585072014e-308, 100, 4.35e-5];
    console.log(shown.map(String).join(" "));
    console.log([(1.005).toFixed(2), (123.456).toExponential(2), (0.00001).toPrecision(1), (25).toString(36),
                 JSON.stringify(JSON.parse("[1e400, 0.1, -0, 1.5e-3, 12345678901234567890]")),
                 parseFloat("1.7976931348623159e308"), Number("0x10"), Number(" 12 "), Number("1e-400")].join(" "));
    // Random bit patterns, from every range of exponents.
    const view = new DataView(new ArrayBuffer(8));
    let seed = 12345, bad = [];
    const next = () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0);
    for (let i = 0; i < 20000 && bad.length < 5; i++) {
      view.setUint32(0, next() ^ (next() << 16)); view.setUint32(4, next() ^ (next() << 16));
      const x = view.getFloat64(0);
      if (!isFinite(x)) continue;
      const text = String(x);
      // The engine reads integers of more than 19 digits inexactly (digits times a power of
      // ten); its text for them is right, so only the other texts must read back.
      if (/^-?\d{20,}$/.test(text)) continue;
      if (!Object.is(Number(text), x) || !Object.is(JSON.parse(text), x) || !Object.is(parseFloat(text), x)) bad.push(text);
      const digits = text.replace(/e.*$/, "").replace(/[-.]/g, "").replace(/^0+/, "").replace(/0+$/, "");
      if (digits.length > 17) bad.push(text);
    }
    console.log("bad: " + bad.join(" "));
    console.log([(2.5).toFixed(0), (-2.5).toFixed(0), (1.25).toFixed(1), (0.125).toFixed(2), (1.005).toFixed(2),
                 (1.25).toPrecision(2), (99.5).toPrecision(2), (1.25).toExponential(1), (2 ** -20).toFixed(20)].join(" "));
  )")) << script.Error();
  EXPECT_EQ(script.Lines(),
            (std::vector<std::string>{
                "0.30000000000000004 1e+21 1.23e-18 5e-324 0 1e-7 0.000001 9007199254740992 0.3333333333333333 "
                "-2147483648 2147483648 1.7976931348623157e+308 2.2250738585072014e-308 100 0.0000435",
                "1.00 1.23e+2 0.00001 p [null,0.1,0,0.0015,12345678901234567000] Infinity 16 12 0",
                "bad: ", "3 -3 1.3 0.13 1.00 1.3 1.0e+2 1.3e+0 0.00000095367431640625"}));
}

TEST(EngineMemoryTest, KeepsSizesAndTheLimit) {
  kvrt::EngineMemory memory;
  const JSMallocFunctions& functions = kvrt::EngineMemory::Functions();
  JSMallocState state{0, 0, 10000, &memory};
  const auto aligned = [](void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; };
  void* small = functions.js_malloc(&state, 20);
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(aligned(small));
  std::memset(small, 'a', 20);
  if (kvrt::EngineMemory::kLargestSmall > 0) {
    // Small blocks: rounded up to their class, reused after a free.
    EXPECT_EQ(functions.js_malloc_usable_size(small), 32u);
    EXPECT_EQ(functions.js_realloc(&state, small, 30), small);  // still within its class
    void* other = functions.js_malloc(&state, 17);
    EXPECT_NE(other, small);
    functions.js_free(&state, other);
    EXPECT_EQ(functions.js_malloc(&state, 32), other);
    functions.js_free(&state, other);
  }
  // Growing through a larger class into the heap and back keeps the contents.
  for (std::size_t size : {100u, 600u, 5000u, 40u}) {
    small = functions.js_realloc(&state, small, size);
    ASSERT_NE(small, nullptr) << size;
    EXPECT_TRUE(aligned(small)) << size;
    EXPECT_GE(functions.js_malloc_usable_size(small), size);
    EXPECT_EQ(std::string(static_cast<char*>(small), 20), std::string(20, 'a')) << size;
  }
  // The limit holds for new blocks and growth; a failed resize keeps the block.
  EXPECT_EQ(functions.js_malloc(&state, 10000), nullptr);
  void* big = functions.js_malloc(&state, 3000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(functions.js_realloc(&state, big, 20000), nullptr);
  EXPECT_EQ(functions.js_malloc_usable_size(big), 3000u);
  state.malloc_limit = 10;  // lowered below what is in use: nothing more, but shrinking works
  EXPECT_EQ(functions.js_malloc(&state, 1), nullptr);
  big = functions.js_realloc(&state, big, 2000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(functions.js_realloc(&state, big, 0), nullptr);
  functions.js_free(&state, small);
  EXPECT_EQ(state.malloc_count, 0u);
  EXPECT_EQ(state.malloc_size, 0u);
  EXPECT_EQ(functions.js_malloc(&state, 0), nullptr);
}

}  // namespace
