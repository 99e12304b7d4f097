// Number rules: typed numbers, factors, the two scaling rules, number text.

#include "core/model/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>

using namespace tolvex;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// The double nearest 1/6, which "1/6" must parse to; the factor and scaling tests use it as the
// usual factor.
constexpr double kSixth = 0.16666666666666666;

// Same double, sign of zero included.
::testing::AssertionResult same_double(double expected, double actual)
{
    // Any two NaNs count as the same, since NaN never compares equal to itself.
    if (std::isnan(expected) && std::isnan(actual))
        return ::testing::AssertionSuccess();
    // == alone treats 0.0 and -0.0 as equal; comparing the sign bits keeps them apart.
    if (expected == actual && std::signbit(expected) == std::signbit(actual))
        return ::testing::AssertionSuccess();
    // number_text prints the sign of zero, so a 0.0 against -0.0 mismatch shows in the message.
    return ::testing::AssertionFailure()
        << "expected " << number_text(expected) << ", got " << number_text(actual);
}

} // namespace

// Only the six ASCII white-space characters are removed, and only at the ends; inner spaces stay.
TEST(NumbersTrim, AsciiWhiteSpaceOnBothEnds)
{
    EXPECT_EQ(trim(" \t\r\n\f\vab c\v\f\n\r\t "), "ab c");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim("\xc2\xa0x"), "\xc2\xa0x"); // no-break space is not trimmed
}

// The text must be a bare decimal with nothing around it. That means an optional sign, then digits
// with at most one point and at least one digit, then an optional exponent of e or E with a sign
// and at least one digit. Spaces, commas, hex, digit separators, inf and nan are refused, while
// leading zeros, in the exponent too, are accepted.
TEST(NumbersDecimalNumber, Grammar)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"0.25", 0.25},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e-3", 0.001},
        {"-2", -2.0},
        {"+2", 2.0},
        {"+.5E+1", 5.0},
        {"-0", -0.0},
        {"007.50", 7.5},
        {"1e0000000000000000000000005", 1e5},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"-.", std::nullopt},
        {".e1", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1e-", std::nullopt},
        {"1e5.5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},
        {"1,5", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"infinity", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1_000", std::nullopt},
        {"1e3x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = parse_decimal_number(c.text);
        // A value is compared only when one is expected and found, with the sign of zero, so "-0"
        // must give -0.0.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_TRUE(same_double(*c.value, *value));
        }
    }
}

TEST(NumbersDecimalNumber, CorrectlyRoundedAtTheEndsOfTheRange)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        // Overflow gives an infinity of the text's sign.
        {"1e999", kInf},
        {"-1e999", -kInf},
        {"1e99999999999999999999", kInf},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1.7976931348623159e308", kInf}, // rounds past the largest double
        // Underflow: a denormal where one is nearest, else zero with the sign.
        {"1e-320", 9.99988867182683e-321},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
        {"2.4703282292062327e-324", 0.0},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0.000e999999", 0.0},
        {"1e-99999999999999999999", 0.0},
        // Halfway between two doubles (2^53 + 1): to the even one.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740993.000000000000000001", 9007199254740994.0},
    };
    // 2.4703282292062328e-324 lies just above half the smallest denormal and rounds up to it,
    // while the text one unit lower lies just below half and gives zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = parse_decimal_number(c.text);
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(same_double(c.value, *value));
    }
    // Checks on the value itself that 1e-320 stays a denormal above zero rather than being flushed
    // to zero.
    EXPECT_GT(*parse_decimal_number("1e-320"), 0.0);

    // The digits before the exponent count: a positive exponent can still
    // underflow and a negative one overflow.
    const std::string zeros(400, '0');
    struct LongCase {
        std::string text;
        double value;
    };
    // With the 400 zeros, "0.0…01e+50" is 10^-401 × 10^50 = 10^-351, below the smallest denormal.
    // "1…0e-50" is 10^400 × 10^-50 = 10^350, above the largest double. With exponents of ±500 the
    // same digits give 10^99 and 10^-100.
    const LongCase long_cases[] = {
        {"0." + zeros + "1e+50", 0.0},
        {"-0." + zeros + "1e+50", -0.0},
        {"1" + zeros + "e-50", kInf},
        {"-1" + zeros + ".5e-50", -kInf},
        {"0." + zeros + "1e+500", 1e99},
        {"1" + zeros + "e-500", 1e-100},
    };
    for (const LongCase& c : long_cases) {
        // The trace shows the expected value, since the texts run past 400 characters.
        SCOPED_TRACE(number_text(c.value));
        const auto value = parse_decimal_number(c.text);
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(same_double(c.value, *value));
    }
}

// Unlike the typed-text readers, this one trims no spaces and raises nothing to 1. The whole
// signed 64-bit range is read, and anything outside it is refused, not clamped.
TEST(NumbersWholeNumber, GrammarAndRange)
{
    struct Case {
        const char* text;
        std::optional<Whole> value;
    };
    const Case cases[] = {
        {"12", 12},
        {"+3", 3},
        {"-5", -5},
        {"007", 7},
        {"0", 0},
        {"-0", 0},
        {"9223372036854775807", std::numeric_limits<Whole>::max()},
        {"-9223372036854775808", std::numeric_limits<Whole>::min()},
        // Beyond 64 bits: not a whole number.
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"-+5", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"0x1F", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_whole_number(c.text), c.value);
    }
}

// Spaces are trimmed, around the slash too, and commas read as points, so "1,5/3" is 1.5 / 3 =
// 0.5, while "1,000.5" becomes "1.000.5" and is refused. A zero denominator of any sign or form is
// refused, as is an infinite one. An overflow in the numerator or the quotient gives infinity
// here.
TEST(NumbersFraction, Conversion)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1/6", kSixth},
        {" 0,25 ", 0.25},
        {"1 / 4", 0.25},
        {"3/2", 1.5},
        {"1,5/3", 0.5},
        {"\t0.3\n", 0.3},
        {"-1/6", -kSixth},
        {"0/5", 0.0},
        {"1e999", kInf},
        {"1e300/1e-300", kInf},
        {"1/0", std::nullopt},
        {"1/-0", std::nullopt},
        {"0/0", std::nullopt},
        {"1/0.0e5", std::nullopt},
        {"1/2/3", std::nullopt},
        {"/6", std::nullopt},
        {"1/", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,000.5", std::nullopt},
        {"Custom value", std::nullopt},
        {"1/inf", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = fraction_to_float(c.text);
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_TRUE(same_double(*c.value, *value));
        }
    }
}

TEST(NumbersFraction, DropDownChoicesGiveTheirValues)
{
    const char* expected[] = {"0.5",   "0.3333333333333333",  "0.25",  "0.2",
                              "0.16666666666666666", "0.14285714285714285", "0.125",
                              "0.1",   "0.08333333333333333"};
    // Exactly ten choices. Each of the first nine must parse, and its number_text must match the
    // list from 0.5 down to 0.0833….
    ASSERT_EQ(std::size(FRACTION_OPTIONS), 10u);
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(FRACTION_OPTIONS[i]);
        const auto value = fraction_to_float(FRACTION_OPTIONS[i]);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(number_text(*value), expected[i]);
    }
    EXPECT_STREQ(FRACTION_OPTIONS[9], "Custom value");
}

TEST(NumbersFactor, CheckFactor)
{
    struct Case {
        const char* custom;
        const char* drop_down;
        std::optional<double> factor;
        const char* source_text;
    };
    // A custom text that is not blank after trimming wins, and its trimmed form becomes
    // source_text; otherwise the drop-down text is used as it stands, spaces included. The factor
    // must be finite and above zero, so 0, -0, negatives, 1e999, 1e300/1e-300 and 1e-400, which
    // reads as zero, are refused. The denormal 1e-320 is kept. source_text is filled in for
    // refused cases too.
    const Case cases[] = {
        {"", "1/6", kSixth, "1/6"},
        {" 0,25 ", "1/6", 0.25, "0,25"},
        {"1 / 4", "1/6", 0.25, "1 / 4"},
        {"3/2", "1/6", 1.5, "3/2"},
        {"1,5/3", "1/6", 0.5, "1,5/3"},
        {"1e-320", "1/6", 9.99988867182683e-321, "1e-320"},
        {"", "0.3", 0.3, "0.3"},
        {"   ", "1/2", 0.5, "1/2"},
        // The drop-down text is used unchanged.
        {"", " 1/8 ", 0.125, " 1/8 "},
        {"", "Custom value", std::nullopt, "Custom value"},
        {"1/0", "1/6", std::nullopt, "1/0"},
        {"0/0", "1/6", std::nullopt, "0/0"},
        {"0", "1/6", std::nullopt, "0"},
        {"-0", "1/6", std::nullopt, "-0"},
        {"-1/6", "1/6", std::nullopt, "-1/6"},
        {"1/2/3", "1/6", std::nullopt, "1/2/3"},
        {"/6", "1/6", std::nullopt, "/6"},
        {"1/", "1/6", std::nullopt, "1/"},
        {"1e999", "1/6", std::nullopt, "1e999"},
        {"1e300/1e-300", "1/6", std::nullopt, "1e300/1e-300"},
        {"1e-400", "1/6", std::nullopt, "1e-400"},
        {"  abc ", "1/6", std::nullopt, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("custom '") + c.custom + "', drop-down '" + c.drop_down + "'");
        const FactorResult result = check_factor(c.drop_down, c.custom);
        EXPECT_EQ(result.source_text, c.source_text);
        ASSERT_EQ(result.factor.has_value(), c.factor.has_value());
        if (result.factor) {
            EXPECT_TRUE(same_double(*c.factor, *result.factor));
        }
    }
}

TEST(NumbersFactor, InvalidFactorMessage)
{
    // The message quotes source_text. In this first call "Custom value" is the drop-down choice
    // and the custom field is empty.
    EXPECT_EQ(invalid_factor_message("ShipHulls", check_factor("Custom value", "").source_text),
              "Factor for 'ShipHulls' is invalid: Custom value");
    EXPECT_EQ(invalid_factor_message("Weapons", check_factor("1/6", "  abc ").source_text),
              "Factor for 'Weapons' is invalid: abc");
}

// Fixed notation with exactly four places, so 2.0 gives "2.0000" and 1e-320 gives "0.0000".
TEST(NumbersFactor, FactorText)
{
    struct Case {
        double factor;
        const char* text;
    };
    const Case cases[] = {
        {kSixth, "0.1667"},
        {0.25, "0.2500"},
        {2.0, "2.0000"},
        {0.08333333333333333, "0.0833"},
        {1.5, "1.5000"},
        // Decided by the exact binary value: 0.00005 lies just above the half,
        // 0.00015 just below it, 0.03125 (1/32) exactly on it (even neighbour).
        {0.00005, "0.0001"},
        {0.00015, "0.0001"},
        {0.03125, "0.0312"},
        {0.09375, "0.0938"},
        {1e-320, "0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(factor_text(c.factor), c.text);
    }
}

// val × factor is rounded to the nearest whole number, ties to the even one, and anything below 1
// is raised to 1. For example, 100 × kSixth = 16.666666666666664 gives 17, and -12 × kSixth = -2
// gives 1.
TEST(NumbersScaling, ApplyDisplayWithOneSixth)
{
    struct Case {
        Whole val;
        Whole expected;
    };
    const Case cases[] = {
        {15, 2},   // 2.5 -> even neighbour 2
        {21, 4},   // 3.5
        {27, 4},   // 4.5
        {39, 6},   // 6.5
        {9, 2},    // 1.5
        {3, 1},    // 0.5 rounds to 0, raised to 1
        {100, 17}, // 16.666666666666664
        {6, 1},
        {12, 2},
        {0, 1},
        {-12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.val);
        EXPECT_EQ(apply_display(c.val, kSixth), c.expected);
    }
}

TEST(NumbersScaling, ApplyDisplayOtherFactors)
{
    constexpr Whole kMax = std::numeric_limits<Whole>::max();
    struct Case {
        Whole val;
        double factor;
        Whole expected;
    };
    // Clamping acts on the product as a double. kMax × 1.0 no longer fits in Whole and comes back
    // as kMax, while the smallest Whole gives a negative product that is raised to 1.
    const Case cases[] = {
        {10, 1.5, 15},
        {5, 0.5, 2},   // 2.5 -> 2
        {7, 0.5, 4},   // 3.5 -> 4
        {1000, 1e-320, 1},
        // Products beyond the 64-bit range are clamped; NaN gives 1.
        {kMax, 1.0, kMax},     // 2^63 as a double
        {1000, 1e300, kMax},
        {1, kInf, kMax},
        {-1, kInf, 1},
        {0, kInf, 1},          // 0 * inf is NaN
        {5, std::nan(""), 1},
        {std::numeric_limits<Whole>::min(), 1.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.val << " * " << c.factor);
        EXPECT_EQ(apply_display(c.val, c.factor), c.expected);
    }
}

// The product is rounded to two places of its exact binary value, ties to even, and the sign of
// zero is kept. For example, -0.03 × kSixth ≈ -0.005 gives -0.0, printed "-0.0".
TEST(NumbersScaling, ApplyBodyWithOneSixth)
{
    struct Case {
        double val;
        double expected;
        const char* text;
    };
    const Case cases[] = {
        {0.75, 0.12, "0.12"}, // exactly 0.125: even last digit 2
        {2.25, 0.38, "0.38"}, // exactly 0.375: even last digit 8
        {0.45, 0.07, "0.07"}, // "0.075", exact value just below
        {1.35, 0.23, "0.23"}, // "0.225", exact value just above
        {1.0, 0.17, "0.17"},
        {2.0, 0.33, "0.33"},
        {3.0, 0.5, "0.5"},
        {6.0, 1.0, "1.0"},
        {0.03, 0.0, "0.0"},
        {-0.03, -0.0, "-0.0"},
        {-0.01, -0.0, "-0.0"},
        {-6.0, -1.0, "-1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.val);
        const double result = apply_body(c.val, kSixth);
        EXPECT_TRUE(same_double(c.expected, result));
        EXPECT_EQ(number_text(result), c.text);
    }
}

TEST(NumbersScaling, ApplyBodyOtherFactors)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    struct Case {
        double val;
        double factor;
        double expected;
        const char* text;
    };
    // Large finite products such as 1.5e308 are kept as they are. An underflow to zero stays 0.0.
    const Case cases[] = {
        {0.75, 2.0, 1.5, "1.5"},
        {1e308, 1.5, 1.5e308, "1.5e+308"},  // large but finite: kept
        {kMax, 1.0, kMax, "1.7976931348623157e+308"},
        // Products beyond the range of doubles are clamped to the largest
        // finite double of their sign.
        {1e308, 2.0, kMax, "1.7976931348623157e+308"},
        {-1e308, 2.0, -kMax, "-1.7976931348623157e+308"},
        {1e300, 1e300, kMax, "1.7976931348623157e+308"},
        {1.0, kInf, kMax, "1.7976931348623157e+308"},
        {1e-300, 1e-300, 0.0, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << number_text(c.val) << " * " << number_text(c.factor));
        const double result = apply_body(c.val, c.factor);
        EXPECT_TRUE(same_double(c.expected, result));
        EXPECT_EQ(number_text(result), c.text);
        // The written text reads back as the same double.
        const std::optional<double> back = parse_decimal_number(number_text(result));
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(same_double(result, *back));
    }
}

TEST(NumbersRounding, TwoPlacesOfTheExactValue)
{
    struct Case {
        double value;
        double expected;
    };
    const Case cases[] = {
        {0.125, 0.12},   // exact ties: even last digit
        {0.375, 0.38},
        {0.625, 0.62},
        {0.875, 0.88},
        {-0.125, -0.12},
        {2.5, 2.5},
        {0.075, 0.07},   // the double lies below 0.075
        {2.675, 2.67},   // below 2.675
        {0.225, 0.23},   // above 0.225
        {1.005, 1.0},    // below 1.005
        {0.005, 0.01},   // above 0.005
        {0.015, 0.01},   // below 0.015
        {1.234, 1.23},
        {0.001, 0.0},
        {-0.001, -0.0},
        {-0.0, -0.0},
        {1e-320, 0.0},
        {123456789.125, 123456789.12},
        {4503599627370497.0, 4503599627370497.0},
        {1e300, 1e300},
        {-1e300, -1e300},
        {kInf, kInf},
        {-kInf, -kInf},
        {std::nan(""), std::nan("")},
    };
    // 123456789.125 is an exact binary tie and goes to .12. 2^52 + 1 has no fraction bits and
    // stays unchanged, and infinities, NaN and 1e300 pass through unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << number_text(c.value));
        EXPECT_TRUE(same_double(c.expected, round2(c.value)));
    }
}

// The text is trimmed, read as a whole number and raised to 1 if below it. A comma is not a
// decimal point here, so "12,0" is refused.
TEST(NumbersTypedValues, WholeNumberText)
{
    struct Case {
        const char* text;
        std::optional<Whole> value;
    };
    const Case cases[] = {
        {" 12 ", 12},
        {"+3", 3},
        {"007", 7},
        {"\t42\n", 42},
        {"0", 1},
        {"-5", 1},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1 2", std::nullopt},
        {"12,0", std::nullopt},
        {"99999999999999999999", std::nullopt}, // beyond 64 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(whole_number_text(c.text), c.value);
    }
}

TEST(NumbersTypedValues, DecimalText)
{
    // Three outcomes. A value is valid and not empty; a blank field is empty and valid with no
    // value; invalid text is neither empty nor valid and has no value.
    enum Kind { Value, Empty, Invalid };
    struct Case {
        const char* text;
        Kind kind;
        double value;
    };
    // Commas read as points and values are rounded to two places, so "1e-3" gives 0.0 and " -0,001
    // " gives -0.0. Overflow is refused here, unlike in fraction_to_float, while an underflow to
    // zero is accepted.
    const Case cases[] = {
        {"1,5", Value, 1.5},
        {"0.125", Value, 0.12},
        {"0,375", Value, 0.38},
        {"2.675", Value, 2.67},
        {"1.234", Value, 1.23},
        {"1e-3", Value, 0.0},
        {"-0", Value, -0.0},
        {" -0,001 ", Value, -0.0},
        {" 3 ", Value, 3.0},
        {"1e300", Value, 1e300},
        {"1e-400", Value, 0.0},
        {"", Empty, 0},
        {" \t ", Empty, 0},
        {"1,000.5", Invalid, 0},
        {"1e999", Invalid, 0},
        {"-1e999", Invalid, 0},
        {"inf", Invalid, 0},
        {"nan", Invalid, 0},
        {"abc", Invalid, 0},
        {"1/2", Invalid, 0},
        {"1 5", Invalid, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DecimalInput input = decimal_text(c.text);
        EXPECT_EQ(input.empty, c.kind == Empty);
        EXPECT_EQ(input.valid(), c.kind != Invalid);
        ASSERT_EQ(input.value.has_value(), c.kind == Value);
        if (input.value) {
            EXPECT_TRUE(same_double(c.value, *input.value));
        }
    }
}

TEST(NumbersText, WholeNumbers)
{
    // Whole numbers print plainly across the whole 64-bit range, with no separators.
    EXPECT_EQ(number_text(Whole{2}), "2");
    EXPECT_EQ(number_text(Whole{-1}), "-1");
    EXPECT_EQ(number_text(Whole{0}), "0");
    EXPECT_EQ(number_text(std::numeric_limits<Whole>::max()), "9223372036854775807");
    EXPECT_EQ(number_text(std::numeric_limits<Whole>::min()), "-9223372036854775808");
}

TEST(NumbersText, DecimalNumbers)
{
    struct Case {
        double value;
        const char* text;
    };
    // From 10^-4 up to, but not including, 10^16 the text is fixed with at least one digit after
    // the point, as in "1.0". Outside that range it is scientific with a signed exponent of at
    // least two digits, as in "1e-05" and "1e+16". NaN prints without a sign, and -0.0 keeps its
    // sign.
    const Case cases[] = {
        {0.12, "0.12"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00001, "1e-05"},
        {0.000025, "2.5e-05"},
        {2.5e-7, "2.5e-07"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {1234567890123456.0, "1234567890123456.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e15, "1000000000000000.0"},
        {0.1 * 3, "0.30000000000000004"},
        {1.0, "1.0"},
        {2.0, "2.0"},
        {100.0, "100.0"},
        {0.17, "0.17"},
        {-0.5, "-0.5"},
        {-1e-5, "-1e-05"},
        {-1.5e16, "-1.5e+16"},
        {123.456, "123.456"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1e100, "1e+100"},
        {1e-100, "1e-100"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"}, // nearest of the one-digit texts
        {kInf, "inf"},
        {-kInf, "-inf"},
        {std::nan(""), "nan"},
        {-std::nan(""), "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_text(c.value), c.text);
    }
}

// Significant digits (no leading or trailing zeros) and the power of ten of
// the first one, from a number text or the converter's scientific text.
std::pair<std::string, int> digits_and_exponent(std::string text)
{
    // The sign is dropped; the test compares it separately.
    if (!text.empty() && text[0] == '-')
        text.erase(0, 1);
    const std::size_t e_pos = text.find('e');
    const std::string mantissa = text.substr(0, e_pos);
    int exponent = e_pos == std::string::npos ? 0 : std::stoi(text.substr(e_pos + 1));
    const std::size_t point = mantissa.find('.');
    exponent += static_cast<int>(point == std::string::npos ? mantissa.size() : point) - 1;
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    // Each leading zero lowers the power by one. For "0.00012", the point at 1 gives 0 and the
    // digits "000012" start at 4, so the result is "12" with -4; "1.5e+16" gives "15" with 16.
    // Both callers skip zero, so a non-zero digit is always found.
    const std::size_t first = digits.find_first_not_of('0');
    exponent -= static_cast<int>(first);
    digits = digits.substr(first, digits.find_last_not_of('0') + 1 - first);
    return {digits, exponent};
}

// Short decimals take a quicker way to their digits than other doubles; all
// must come out as the converter's shortest digits that read back as the double.
TEST(NumbersText, SameDigitsAsTheShortestConverterText)
{
    // Fixed seeds make every run see the same values.
    std::mt19937_64 random(777);
    std::uniform_int_distribution<std::int64_t> whole(-20'000'000, 20'000'000);
    std::uniform_int_distribution<int> places(0, 8);
    std::uniform_real_distribution<double> everyday(0.0, 1000.0);
    const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    // Half the values are short decimals: a whole number up to 2×10^7 divided by a power of ten up
    // to 10^8, such as 12345 / 10^3 = 12.345. A quarter are spread over 0 to 1000, and a quarter
    // are random bit patterns of any magnitude.
    for (int i = 0; i < 60000; ++i) {
        double v;
        switch (i % 4) {
        case 0:
        case 1:
            v = static_cast<double>(whole(random)) / powers[places(random)];
            break;
        case 2:
            v = everyday(random);
            break;
        default: {
            const std::uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
        }
        }
        // Random bits can give infinities, NaN or zero, which have no digits to compare.
        if (!std::isfinite(v) || v == 0.0)
            continue;
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
        const std::string text = number_text(v);
        // Compared as digits and power of ten, since number_text writes the fixed form where the
        // converter's text is scientific.
        ASSERT_EQ(digits_and_exponent(text), digits_and_exponent(std::string(buffer, written.ptr))) << text;
        ASSERT_EQ(text[0] == '-', v < 0) << text;
        // Fixed form from 10^-4 up to 10^16: no zero before the first digit
        // but for "0.", and after the point none at the end but for ".0".
        const double magnitude = std::fabs(v);
        const std::string_view unsigned_text = std::string_view(text).substr(v < 0 ? 1 : 0);
        ASSERT_EQ(text.find('e') == std::string::npos, magnitude >= 1e-4 && magnitude < 1e16) << text;
        if (magnitude >= 1e-4 && magnitude < 1e16) {
            ASSERT_NE(unsigned_text.find('.'), std::string_view::npos) << text;
            ASSERT_TRUE(unsigned_text[0] != '0' || unsigned_text[1] == '.') << text;
            ASSERT_TRUE(unsigned_text.back() != '0' || unsigned_text.ends_with(".0")) << text;
        }
    }
    // The ends of the quicker way: 2^50, the first double past it, 10^-6 steps.
    for (const double v : {1125899906842624.0, 1125899906842624.25, 1125899906842623.75, 0.000001,
                           0.0000015, 0.9999995, 4503599627370495.5, 0.1 + 0.2}) {
        // 2^50 is 1125899906842624, and the doubles beside it lie 0.25 apart. 4503599627370495.5
        // sits just below 2^52, where the spacing is 0.5. 0.1 + 0.2 needs all seventeen digits.
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
        EXPECT_EQ(digits_and_exponent(number_text(v)), digits_and_exponent(std::string(buffer, written.ptr)))
            << number_text(v);
    }
}

// The number rules rest on two properties of the standard converters; these
// tests pin them down for the library in use.

// Fixed notation with a precision rounds the exact binary value, halfway
// cases to even.
TEST(NumbersLibraryFacts, FixedNotationRoundsExactValueHalfToEven)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.125, "0.12"}, {0.375, "0.38"}, {0.625, "0.62"}, {0.875, "0.88"},
        {-0.125, "-0.12"}, {0.075, "0.07"}, {2.675, "2.67"}, {0.225, "0.23"},
        {1.005, "1.00"}, {-0.001, "-0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[64];
        // Two places in fixed notation. The expected texts show 0.125 going to the even digit and
        // 2.675 going down, because its double lies below it.
        const auto written =
            std::to_chars(buffer, buffer + sizeof buffer, c.value, std::chars_format::fixed, 2);
        EXPECT_EQ(std::string(buffer, written.ptr), c.text);
    }
}

// Without a precision the converter gives the shortest digits that read back
// as the same double, and of those the ones nearest to the exact value: the
// correctly rounded text with the same number of digits.
TEST(NumbersLibraryFacts, ShortestRoundTripDigits)
{
    // Counts the significant digits of a scientific text, leaving out the point and the exponent.
    auto digit_count = [](const std::string& sci) {
        int n = 0;
        for (char c : sci.substr(0, sci.find('e')))
            n += (c >= '0' && c <= '9');
        return n;
    };
    // A negative precision asks for the shortest form. Otherwise precision is the number of digits
    // after the point, one fewer than the significant digits.
    auto sci_text = [](double v, int precision) {
        char buffer[64];
        const auto written =
            precision < 0
                ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific)
                : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific,
                                precision);
        return std::string(buffer, written.ptr);
    };
    // True when the text parses back to exactly v.
    auto reads_back = [](const std::string& text, double v) {
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        return back == v;
    };

    // Doubles from random bit patterns (all magnitudes) and from everyday
    // magnitudes.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> everyday(0.0, 1000.0);
    for (int i = 0; i < 20000; ++i) {
        double v;
        if (i % 2) {
            v = everyday(random);
        } else {
            const std::uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
        }
        if (!std::isfinite(v) || v == 0.0)
            continue;
        const std::string shortest = sci_text(v, -1);
        const int n = digit_count(shortest);
        SCOPED_TRACE(shortest);
        ASSERT_TRUE(reads_back(shortest, v));
        // The shortest text must equal the correctly rounded text of the same length, that is n -
        // 1 places after the first digit.
        ASSERT_EQ(shortest, sci_text(v, n - 1));
        if (n > 1) {
            // One digit fewer, correctly rounded, must no longer read back, so n is the least
            // count that does.
            ASSERT_FALSE(reads_back(sci_text(v, n - 2), v));
        }
    }
}
