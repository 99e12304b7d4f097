#pragma once
// Number rules of the tool: reading typed numbers and factors, the two
// scaling rules, and number text (the one form in which numbers become text).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

// Whole numbers are 64-bit signed; texts beyond that range count as not whole.
using Whole = std::int64_t;

// White space trimmed at both ends (ASCII blanks, tabs, CR, LF, FF, VT).
std::string_view trim(std::string_view s);

// Decimal number text: optional sign, digits with at most one point and at
// least one digit, optional exponent. Untrimmed text; nearest double, or
// nothing when the text has another form. Overflow gives an infinity.
std::optional<double> parse_decimal_number(std::string_view s);

// Whole-number grammar: optional sign and one or more digits (untrimmed).
// Nothing for any other form and for values beyond 64 bits.
std::optional<Whole> parse_whole_number(std::string_view s);

// Factor text: "a/b" or a decimal number text, "," read as ".". Nothing when
// it is neither or divides by zero. Does not check the factor's range.
std::optional<double> fraction_to_float(std::string_view s);

// New DisplaySize: nearest whole number of val * factor (half to even), at least 1.
Whole apply_display(Whole val, double factor);
// New BodyScaling value: two-place rounding of val * factor; a product
// beyond the range of doubles becomes the largest finite double of its sign.
double apply_body(double val, double factor);

// Two-place rounding of the exact binary value, half to even, sign kept.
double round2(double v);

// Typed whole number: trimmed, grammar above, values below 1 become 1.
std::optional<Whole> whole_number_text(std::string_view s);

// Typed decimal number: trimmed, "," read as ".", finite, two-place rounded.
struct DecimalInput {
    bool empty = false;            // the user entered nothing
    std::optional<double> value;   // absent when empty or invalid
    bool valid() const { return empty || value.has_value(); }
};
DecimalInput decimal_text(std::string_view s);

// Number text.
std::string number_text(Whole v);
std::string number_text(double v);
// The same text written to `out`, which has room for NUMBER_TEXT_MAX bytes;
// gives its length. No string is made.
inline constexpr std::size_t NUMBER_TEXT_MAX = 32;
std::size_t number_text(Whole v, char* out);
std::size_t number_text(double v, char* out);

// A factor in fixed form with four digits after the point ("0.1667").
std::string factor_text(double factor);

// The factor check: the source text is the trimmed custom text, or the
// drop-down text unchanged when that is empty. Gives the factor when it
// converts to a finite value above 0.
struct FactorResult {
    std::optional<double> factor;
    std::string source_text;
};
FactorResult check_factor(std::string_view frac_text, std::string_view custom_text);

// "Factor for '{label}' is invalid: {source text}"
std::string invalid_factor_message(std::string_view label, std::string_view source_text);

// The ten choices of the factor drop-downs, in order.
inline constexpr const char* FRACTION_OPTIONS[] = {
    "1/2", "1/3", "1/4", "1/5", "1/6", "1/7", "1/8", "1/10", "1/12", "Custom value"};

} // namespace tolvex
