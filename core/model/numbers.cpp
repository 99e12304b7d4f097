#include "core/model/numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <system_error>

namespace tolvex {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::string commas_to_points(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c == ',')
            c = '.';
    }
    return out;
}

// Decimal exponent of a number text's leading significant digit, roughly:
// positive for values of 1 and more, negative for values below 1. Only used
// to tell overflow from underflow, where the two lie hundreds of decades
// apart, so the exponent saturates instead of overflowing.
long long rough_magnitude(std::string_view mantissa, std::string_view exponent)
{
    long long exp = 0;
    bool exp_negative = false;
    std::size_t i = 0;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        exp_negative = exponent[0] == '-';
        ++i;
    }
    for (; i < exponent.size(); ++i) {
        if (exp < 1'000'000'000'000LL)
            exp = exp * 10 + (exponent[i] - '0');
    }
    if (exp_negative)
        exp = -exp;

    // Position of the first non-zero digit relative to the point.
    long long int_digits = 0;     // significant digits before the point
    long long leading_zeros = 0;  // zeros after the point before the first non-zero digit
    bool seen_point = false;
    bool seen_nonzero = false;
    for (char c : mantissa) {
        if (c == '.') {
            seen_point = true;
            continue;
        }
        if (!seen_point) {
            if (seen_nonzero || c != '0') {
                seen_nonzero = true;
                ++int_digits;
            }
        } else if (!seen_nonzero) {
            if (c == '0')
                ++leading_zeros;
            else
                seen_nonzero = true;
        }
    }
    return exp + (int_digits > 0 ? int_digits : -leading_zeros);
}

} // namespace

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::optional<double> parse_decimal_number(std::string_view s)
{
    // Check the whole grammar first: the converter below would accept
    // "inf", "nan" and stop early on texts such as "1e" or "1e+".
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t mantissa_start = i;
    int digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i])) {
            ++digits;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const std::string_view mantissa = s.substr(mantissa_start, i - mantissa_start);
    std::string_view exponent;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const std::size_t exp_digits_start = j;
        while (j < s.size() && is_digit(s[j]))
            ++j;
        if (j == exp_digits_start)
            return std::nullopt;
        exponent = s.substr(i + 1, j - i - 1);
        i = j;
    }
    if (i != s.size())
        return std::nullopt;

    // The unsigned part; the sign is applied afterwards (negation is exact).
    const char* first = s.data() + mantissa_start;
    const char* last = s.data() + s.size();
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // The converter leaves the value alone when the result overflows
        // or rounds to zero: supply infinity or zero.
        value = rough_magnitude(mantissa, exponent) > 0 ? std::numeric_limits<double>::infinity()
                                                        : 0.0;
    } else if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<Whole> parse_whole_number(std::string_view s)
{
    // Texts beyond the 64-bit range are not whole numbers: the converter
    // reports them out of range and they are refused like any other text.
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !is_digit(s[0]))
        return std::nullopt;
    // Convert the digits with the sign in front, so that the most negative
    // value fits.
    std::string text;
    text.reserve(s.size() + 1);
    if (negative)
        text += '-';
    text.append(s);
    Whole value = 0;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value, 10);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

std::optional<double> fraction_to_float(std::string_view s)
{
    const std::string text = commas_to_points(trim(s));
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return parse_decimal_number(text);
    if (text.find('/', slash + 1) != std::string::npos)
        return std::nullopt;
    const std::string_view all(text);
    const auto numerator = parse_decimal_number(trim(all.substr(0, slash)));
    const auto denominator = parse_decimal_number(trim(all.substr(slash + 1)));
    if (!numerator || !denominator || *denominator == 0.0)
        return std::nullopt;
    return *numerator / *denominator;
}

Whole apply_display(Whole val, double factor)
{
    const double product = static_cast<double>(val) * factor;
    // Nearest whole number, halfway cases to the even one (the default
    // rounding mode).
    const double rounded = std::nearbyint(product);
    // A product that is not a number, or below 1, gives 1; one beyond the
    // 64-bit range (only with extreme values and factors) is clamped to the
    // largest whole number.
    if (!(rounded >= 1.0))
        return 1;
    constexpr double two_pow_63 = 9223372036854775808.0;
    if (rounded >= two_pow_63)
        return std::numeric_limits<Whole>::max();
    return static_cast<Whole>(rounded);
}

double apply_body(double val, double factor)
{
    // A product beyond the range of doubles (only with extreme values and
    // factors) is clamped to the largest finite double of its sign, so that
    // no infinity reaches a data file.
    double product = val * factor;
    if (std::isinf(product))
        product = std::copysign(std::numeric_limits<double>::max(), product);
    return round2(product);
}

double round2(double v)
{
    if (!std::isfinite(v))
        return v;
    // From 2^52 on every double is a whole number already.
    if (std::fabs(v) >= 4503599627370496.0)
        return v;
    // Fixed notation with two places rounds the exact binary value, halfway
    // cases to even; reading the text back gives the nearest double. The
    // sign survives ("-0.00" reads as negative zero).
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
    double result = v;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

std::optional<Whole> whole_number_text(std::string_view s)
{
    const auto value = parse_whole_number(trim(s));
    if (!value)
        return std::nullopt;
    return *value < 1 ? Whole{1} : *value;
}

DecimalInput decimal_text(std::string_view s)
{
    DecimalInput input;
    const std::string text = commas_to_points(trim(s));
    if (text.empty()) {
        input.empty = true;
        return input;
    }
    const auto value = parse_decimal_number(text);
    if (value && std::isfinite(*value))
        input.value = round2(*value);
    return input;
}

std::size_t number_text(Whole v, char* out)
{
    return static_cast<std::size_t>(std::to_chars(out, out + NUMBER_TEXT_MAX, v).ptr - out);
}

std::string number_text(Whole v)
{
    char buffer[NUMBER_TEXT_MAX];
    return std::string(buffer, number_text(v, buffer));
}

namespace {

// The shortest digits that read back as the double, and the power of ten of
// the first one ("1.2e+03": digits "12", exponent 3).
struct ShortestDigits {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// Short decimals such as 0.75 or 112.5 without the general converter: v is
// r / 10^k for the smallest k <= 6 whose r, below 2^50, reads back as v
// (r and 10^k are exact doubles, so the division is the correctly rounded
// value of that decimal). A shorter text would end at a coarser place and be
// found at a smaller k; and another one of the same length lies at least
// 10^-k, more than 4 units in the last place of v, away, so it cannot read
// back as v. These are therefore the same digits as the general converter's.
bool short_decimal(double magnitude, std::uint64_t& r, int& k)
{
    constexpr double LIMIT = 1125899906842624.0;  // 2^50
    double scale = 1.0;
    for (k = 0; k <= 6; ++k, scale *= 10.0) {
        const double scaled = magnitude * scale;
        if (scaled >= LIMIT)
            return false;
        const double rounded = std::nearbyint(scaled);
        if (rounded == 0.0 || rounded / scale != magnitude)
            continue;
        r = static_cast<std::uint64_t>(rounded);
        return true;
    }
    return false;
}

bool short_decimal_digits(double magnitude, ShortestDigits& out)
{
    std::uint64_t whole = 0;
    int k = 0;
    if (!short_decimal(magnitude, whole, k))
        return false;
    int trailing_zeros = 0;
    while (whole % 10 == 0) {
        whole /= 10;
        ++trailing_zeros;
    }
    const auto written = std::to_chars(out.digits, out.digits + sizeof out.digits, whole);
    out.count = static_cast<int>(written.ptr - out.digits);
    out.exponent = out.count + trailing_zeros - 1 - k;
    return true;
}

// The text of a short decimal r / 10^k of at least 10^-4 (fixed form):
// the whole part, the point and the k places, or ".0" for k = 0. The last
// place is no zero, since k is the smallest.
char* put_short_decimal(char* at, std::uint64_t r, int k)
{
    constexpr std::uint64_t POWERS[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const std::uint64_t scale = POWERS[k];
    at = std::to_chars(at, at + 20, r / scale).ptr;
    *at++ = '.';
    if (k == 0) {
        *at++ = '0';
        return at;
    }
    std::uint64_t places = r % scale;
    for (int i = k - 1; i >= 0; --i, places /= 10)
        at[i] = static_cast<char>('0' + places % 10);
    return at + k;
}

// The text of a short decimal of at least 10^-4 (its sign first), put at
// `at`, which it moves past it; false with nothing put for other values.
bool short_text(double v, char*& at)
{
    const double magnitude = std::fabs(v);
    std::uint64_t r = 0;
    int k = 0;
    if (magnitude < 1e-4 || !short_decimal(magnitude, r, k))
        return false;
    if (v < 0)
        *at++ = '-';
    at = put_short_decimal(at, r, k);
    return true;
}

void general_digits(double magnitude, ShortestDigits& out)
{
    // Shortest round-trip digits in scientific form, "d.ddde[+-]xx".
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view sci(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t e_pos = sci.find('e');
    for (char c : sci.substr(0, e_pos))
        if (c != '.')
            out.digits[out.count++] = c;
    std::string_view exp_text = sci.substr(e_pos + 1);
    if (!exp_text.empty() && exp_text[0] == '+')
        exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), out.exponent);
}

// Any other finite, non-zero value: its shortest digits, in fixed form
// from 10^-4 up to 10^16, else in scientific form ("1.5e+16", "2.5e-07").
char* put_digits_text(double v, char* at)
{
    const auto put = [&at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    const auto zeros = [&at](int count) {
        for (; count > 0; --count)
            *at++ = '0';
    };
    ShortestDigits shortest;
    // From 10^-4 on short decimals took short_text's way.
    if (std::fabs(v) >= 1e-4 || !short_decimal_digits(std::fabs(v), shortest))
        general_digits(std::fabs(v), shortest);
    const std::string_view digits(shortest.digits, static_cast<std::size_t>(shortest.count));
    const int count = shortest.count;
    const int exponent = shortest.exponent;
    if (v < 0)
        *at++ = '-';
    if (exponent >= 0 && exponent < 16) {
        const int int_len = exponent + 1;
        if (count <= int_len) {
            put(digits);
            zeros(int_len - count);
            put(".0");
        } else {
            put(digits.substr(0, static_cast<std::size_t>(int_len)));
            *at++ = '.';
            put(digits.substr(static_cast<std::size_t>(int_len)));
        }
    } else if (exponent < 0 && exponent >= -4) {
        put("0.");
        zeros(-exponent - 1);
        put(digits);
    } else {
        *at++ = digits[0];
        if (count > 1) {
            *at++ = '.';
            put(digits.substr(1));
        }
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *at++ = '0';
        at = std::to_chars(at, at + 4, magnitude).ptr;
    }
    return at;
}

} // namespace

std::size_t number_text(double v, char* out)
{
    std::string_view fixed;
    if (std::isnan(v))
        fixed = "nan";
    else if (std::isinf(v))
        fixed = v < 0 ? "-inf" : "inf";
    else if (v == 0.0)
        fixed = std::signbit(v) ? "-0.0" : "0.0";
    if (!fixed.empty()) {
        std::memcpy(out, fixed.data(), fixed.size());
        return fixed.size();
    }
    char* at = out;
    if (!short_text(v, at))
        at = put_digits_text(v, at);
    return static_cast<std::size_t>(at - out);
}

std::string number_text(double v)
{
    char buffer[NUMBER_TEXT_MAX];
    return std::string(buffer, number_text(v, buffer));
}

std::string factor_text(double factor)
{
    if (!std::isfinite(factor))
        return number_text(factor);
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, factor, std::chars_format::fixed, 4);
    return std::string(buffer, written.ptr);
}

FactorResult check_factor(std::string_view frac_text, std::string_view custom_text)
{
    FactorResult result;
    const std::string_view custom = trim(custom_text);
    result.source_text = std::string(custom.empty() ? frac_text : custom);
    const auto value = fraction_to_float(result.source_text);
    if (value && std::isfinite(*value) && *value > 0.0)
        result.factor = value;
    return result;
}

std::string invalid_factor_message(std::string_view label, std::string_view source_text)
{
    std::string message = "Factor for '";
    message += label;
    message += "' is invalid: ";
    message += source_text;
    return message;
}

} // namespace tolvex
