#include "gauges/clock/readout_text.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The readouts are formatted here rather than by the C library's printf: the
// clock and the timer write up to eight numbers per update cycle, and the
// C library's general conversion (in the Windows build, MinGW's own, with its
// big-number arithmetic and allocations) was nine tenths of the whole
// module's work in a cycle. What is written is the C library's text, byte for
// byte: the double's exact binary value rounded to the precision, halves to
// even, except that a NaN reads "nan" whatever its sign bit.

namespace vandor {
namespace {

// Where the text goes: the element's buffer and its character count.
struct TextSink {
    char* text;
    std::size_t room;
    std::size_t length;
    bool too_long;
};

void put(TextSink* sink, char c) {
    if (sink->length >= sink->room) {
        sink->too_long = true;
        return;
    }
    sink->text[sink->length++] = c;
}

// One conversion "%[0][width][.precision]f" (precision at most 3); the
// gauges' formats use nothing else, and any other is left to the C library.
struct FixedSpec {
    bool zero_pad;
    std::size_t width;
    unsigned precision;
};

constexpr unsigned kMaxPrecision = 3;  // 1000 x a 53-bit mantissa fits 64 bits
constexpr std::uint64_t kPowersOfTen[kMaxPrecision + 1] = {1, 10, 100, 1000};

// Reads a conversion after its '%'; false for one this formatter leaves to
// the C library (other flags, other conversions, a precision above 3 or none).
bool read_spec(const char** cursor, FixedSpec* spec) {
    const char* p = *cursor;
    spec->zero_pad = false;
    spec->width = 0;
    spec->precision = 6;
    if (*p == '0') {
        spec->zero_pad = true;
        ++p;
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
        spec->width = spec->width * 10 + static_cast<std::size_t>(*p - '0');
        if (spec->width > 255) return false;
    }
    if (*p == '.') {
        ++p;
        spec->precision = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            spec->precision = spec->precision * 10 + static_cast<unsigned>(*p - '0');
            if (spec->precision > kMaxPrecision) return false;
        }
    }
    if (*p != 'f' || spec->precision > kMaxPrecision) return false;
    *cursor = p + 1;
    return true;
}

// The digits of the value's magnitude times 10^precision, rounded to a whole
// number on the double's exact value, halves to even, written backwards so
// that they end at `end` (most significant first, at least precision + 1 of
// them); returns where they begin. The value is finite.
constexpr std::size_t kMaxDigits = 309 + kMaxPrecision + 1;  // DBL_MAX has 309

// "00" to "99".
constexpr auto kDigitPairs = [] {
    std::array<std::array<char, 2>, 100> pairs{};
    for (int i = 0; i < 100; ++i) pairs[i] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
    return pairs;
}();

// A whole number of 2^53 or more: mantissa x 2^exponent (exponent 1 to 971)
// in 32-bit limbs, least significant first, divided by 10^9 for nine digits at
// a time. Apart from the common path, which it would only slow down.
__attribute__((noinline)) char* big_whole_digits(std::uint64_t mantissa, int exponent, unsigned precision,
                                                 char* end) {
    char* p = end;
    for (unsigned i = 0; i < precision; ++i) *--p = '0';
    constexpr std::size_t kLimbs = 34;
    std::uint32_t limbs[kLimbs] = {};
    const auto limb_shift = static_cast<std::size_t>(exponent / 32);
    const int bit_shift = exponent % 32;
    const std::uint64_t low = mantissa & 0xffffffffu;
    const std::uint64_t high = mantissa >> 32;
    limbs[limb_shift] = static_cast<std::uint32_t>(low << bit_shift);
    limbs[limb_shift + 1] =
        static_cast<std::uint32_t>((high << bit_shift) | (bit_shift > 0 ? low >> (32 - bit_shift) : 0));
    limbs[limb_shift + 2] = static_cast<std::uint32_t>(bit_shift > 0 ? high >> (32 - bit_shift) : 0);
    std::size_t used = limb_shift + 3;
    while (used > 0) {
        std::uint64_t remainder = 0;
        for (std::size_t i = used; i-- > 0;) {
            const std::uint64_t part = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<std::uint32_t>(part / 1000000000);
            remainder = part % 1000000000;
        }
        while (used > 0 && limbs[used - 1] == 0) --used;
        for (int d = 0; d < 9 && (used > 0 || remainder != 0); ++d) {
            *--p = static_cast<char>('0' + remainder % 10);
            remainder /= 10;
        }
    }
    return p;
}

// mantissa x 2^exponent x 10^precision (exponent 0 or below, mantissa below
// 2^53) rounded to a whole number on its exact value, halves to even.
std::uint64_t rounded_whole(std::uint64_t mantissa, int exponent, unsigned precision) {
    const std::uint64_t product = mantissa * kPowersOfTen[precision];  // < 2^63
    const int shift = -exponent;
    if (shift == 0) return product;
    if (shift >= 64) return 0;  // product is below half of 2^shift
    std::uint64_t whole = product >> shift;
    const std::uint64_t rest = product & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    return whole;
}

// A finite value's magnitude as mantissa x 2^exponent.
struct Magnitude {
    std::uint64_t mantissa;
    int exponent;
};

Magnitude magnitude_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int exponent_field = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponent_field == 0) return {.mantissa = fraction, .exponent = -1074};  // zero or subnormal
    return {.mantissa = fraction | (std::uint64_t{1} << 52), .exponent = exponent_field - 1075};
}

char* scaled_digits(double value, unsigned precision, char* end) {
    const auto [mantissa, exponent] = magnitude_of(value);
    if (exponent > 0) return big_whole_digits(mantissa, exponent, precision, end);
    std::uint64_t whole = rounded_whole(mantissa, exponent, precision);
    char* p = end;
    // Digits of 32-bit parts: a 32-bit build divides 64-bit words only
    // through a library call.
    while (whole > 0xffffffffu) {
        auto part = static_cast<std::uint32_t>(whole % 1000000000);
        whole /= 1000000000;
        for (int d = 0; d < 9; ++d, part /= 10) *--p = static_cast<char>('0' + part % 10);
    }
    // Two digits at a time: a readout's number is four to six of them.
    auto rest = static_cast<std::uint32_t>(whole);
    while (rest >= 100) {
        const std::uint32_t pair = rest % 100;
        rest /= 100;
        *--p = kDigitPairs[pair][1];
        *--p = kDigitPairs[pair][0];
    }
    *--p = kDigitPairs[rest][1];
    if (rest >= 10) *--p = kDigitPairs[rest][0];
    while (end - p <= static_cast<std::ptrdiff_t>(precision)) *--p = '0';
    return p;
}

// Writes one "%f" conversion: its length first, then (when it fits) its
// characters without a check each. It writes through a copy of the sink that
// is its own: the compiler then keeps the copy's fields in registers, where
// writes through the sink's own text pointer could change any of its fields.
void put_fixed(TextSink* to, const FixedSpec& spec, double value) {
    TextSink out = *to;
    char buffer[kMaxDigits];
    char* const end = buffer + kMaxDigits;
    const char* digits;
    bool negative = std::signbit(value);
    const bool numeric = std::isfinite(value);
    if (numeric) {
        digits = scaled_digits(value, spec.precision, end);
    } else {
        // Every NaN reads "nan", whatever its sign bit, as the Windows C
        // library writes it.
        if (std::isnan(value)) negative = false;
        digits = std::isnan(value) ? "nan" : "inf";
    }
    const std::size_t count = numeric ? static_cast<std::size_t>(end - digits) : 3;
    const std::size_t point = spec.precision > 0 && numeric ? 1 : 0;
    const std::size_t length = count + point + (negative ? 1 : 0);
    const std::size_t padding = spec.width > length ? spec.width - length : 0;
    if (length + padding > out.room - out.length) {
        to->too_long = true;  // the readout shows dashes: what was written no longer counts
        return;
    }
    char* o = out.text + out.length;
    // Zeros go between the sign and the digits; infinity and NaN pad with blanks.
    const bool zeros = spec.zero_pad && numeric;
    if (!zeros)
        for (std::size_t i = 0; i < padding; ++i) *o++ = ' ';
    if (negative) *o++ = '-';
    if (zeros)
        for (std::size_t i = 0; i < padding; ++i) *o++ = '0';
    const std::size_t whole_digits = count - (point != 0 ? spec.precision : 0);
    for (std::size_t i = 0; i < whole_digits; ++i) *o++ = digits[i];
    if (point != 0) {
        *o++ = '.';
        for (std::size_t i = whole_digits; i < count; ++i) *o++ = digits[i];
    }
    out.length = static_cast<std::size_t>(o - out.text);
    *to = out;
}

// Writes the text of `format`; false when a part of it is left to the C library.
bool put_formatted(TextSink* to, const char* format, va_list args) {
    TextSink out = *to;  // as in put_fixed
    TextSink* const sink = &out;
    for (const char* p = format; *p != '\0' && !sink->too_long;) {
        if (*p != '%') {
            put(sink, *p++);
            continue;
        }
        ++p;
        if (*p == '%') {
            put(sink, *p++);
            continue;
        }
        FixedSpec spec;
        if (!read_spec(&p, &spec)) return false;
        put_fixed(sink, spec, va_arg(args, double));
    }
    *to = out;
    return true;
}

void show_dashes(gauge::StringElement* element, std::size_t room) {
    std::memset(element->text, '-', room);
    element->text[room] = '\0';
}

} // namespace

void write_readout_text(gauge::StringElement* element, const char* format, ...) {
    if (element->text == nullptr || element->char_count <= 0) return;
    const auto room = static_cast<std::size_t>(element->char_count);
    TextSink sink{.text = element->text, .room = room, .length = 0, .too_long = false};
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const bool written = put_formatted(&sink, format, args);
    va_end(args);
    if (written) {
        va_end(again);
        if (sink.too_long) return show_dashes(element, room);
        element->text[sink.length] = '\0';
        return;
    }
    const int length = std::vsnprintf(element->text, room + 1, format, again);
    va_end(again);
    if (length >= 0 && static_cast<std::size_t>(length) <= room) return;
    show_dashes(element, room);
}

namespace {

// The two digits of "%02.0f" for a value that rounds to 0 to 99, rounded as
// the general conversion rounds it; false for any other value (negative,
// negative zero, NaN, 99.5 and above), which the general conversion writes.
bool two_digits(double value, char* out) {
    if (!(value < 99.5) || std::signbit(value)) return false;  // also NaN
    const auto [mantissa, exponent] = magnitude_of(value);  // exponent -1 or below
    const auto whole = static_cast<std::size_t>(rounded_whole(mantissa, exponent, 0));
    out[0] = kDigitPairs[whole][0];
    out[1] = kDigitPairs[whole][1];
    return true;
}

} // namespace

// The clock's and the timer's every update: three fields of two digits, written
// without reading a format when each rounds to 0 to 99 and the element has
// room for the eight characters; anything else as the format writes it.
void write_time_of_day(gauge::StringElement* element, double hours, double minutes, double seconds) {
    char text[9] = {'0', '0', ':', '0', '0', ':', '0', '0', '\0'};
    if (element->text != nullptr && element->char_count >= 8 && two_digits(hours, text) &&
        two_digits(minutes, text + 3) && two_digits(seconds, text + 6)) {
        std::memcpy(element->text, text, sizeof text);
        return;
    }
    write_readout_text(element, "%02.0f:%02.0f:%02.0f", hours, minutes, seconds);
}

} // namespace vandor
