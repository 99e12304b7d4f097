// Number rules: any text is read without a crash, and every number that is
// read becomes a number text that reads back as the same value.

#include "fuzz_check.h"

#include "core/model/numbers.h"

#include <cmath>
#include <string>
#include <string_view>

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Only finite decimals are round-tripped: their number text must read back as exactly the same
    // value with the same sign, so -0.0 must return as -0.0. Applying round2 a second time must
    // change nothing.
    if (const auto d = parse_decimal_number(text); d && std::isfinite(*d)) {
        const auto back = parse_decimal_number(number_text(*d));
        FUZZ_CHECK(back && *back == *d && std::signbit(*back) == std::signbit(*d));
        const double r = round2(*d);
        FUZZ_CHECK(round2(r) == r);
    }
    // Apply_display by one sixth must never give less than 1, even for small wholes such as 1.
    if (const auto w = parse_whole_number(text)) {
        const auto back = parse_whole_number(number_text(*w));
        FUZZ_CHECK(back && *back == *w);
        FUZZ_CHECK(apply_display(*w, 1.0 / 6.0) >= 1);
    }
    // Check_factor must yield a factor exactly when the fraction reads as a positive number; zero
    // or negative text yields none.
    if (const auto f = fraction_to_float(text); f && std::isfinite(*f)) {
        const FactorResult checked = check_factor(text, "");
        FUZZ_CHECK(checked.factor.has_value() == (*f > 0));
    }
    // Typed decimals must be finite and already rounded to two places, and they must survive being
    // written and read again.
    const DecimalInput typed = decimal_text(text);
    if (typed.value) {
        FUZZ_CHECK(std::isfinite(*typed.value));
        FUZZ_CHECK(round2(*typed.value) == *typed.value);
        const DecimalInput back = decimal_text(number_text(*typed.value));
        FUZZ_CHECK(back.value && *back.value == *typed.value);
    }
    if (const auto whole = whole_number_text(text))
        FUZZ_CHECK(*whole >= 1);
    return 0;
}
