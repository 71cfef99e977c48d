// Constants against what they are written into: a value that C would store as another value
// is an error naming the element, one that fits gives its line.

#include "GeneratorFixture.h"

using namespace testsupport;

namespace {

// One instruction with its parameters and the expected outcome: either a generated line or an
// error, never both.
struct ConstantCase {
    const char* name;
    int kind;
    QList<compiler::TParametre> P; // P1 first
    const char* line;              // the then-line that holds the constant; nullptr: an error
    const char* constant = "";     // the error's prefix
    // Caption number of the expected error: 3141 for a value outside the target's range, 3142 for
    // a negative time, 3143 for a delay whose product is too large, 3144 for a negative counter
    // preset.
    int text = 3141;
};

const char* const k30 = "100000000000000000000000000000"; // 1e29: beyond 64 bits, fits a float
const char* const k40 = "10000000000000000000000000000000000000000"; // 1e40: beyond a float

// The limit comes from where the constant ends up, not from its digits alone. Moving -1 into a
// word is an error, while adding -1 to a word is accepted, and 3000000000 fails in an integer sum
// but passes in a float one, written with ".0".
TEST_F(GeneratorTest, ConstantsThatDoNotFitAreErrorsNamingTheElement)
{
    // For delays the product counts as well: 2147483 * 1000 = 2147483000 stays below 2147483647,
    // while 10000 * 1000000 = 10000000000 does not, though each factor fits by itself. The error
    // then names the second factor.
    const ConstantCase cases[] = {
        {"move_int32_max", 23, {par("MI", "7"), par("#", "2147483647")}, "MI[7]= 2147483647;"},
        {"move_int32_min", 23, {par("MI", "7"), par("#", "-2147483648")}, "MI[7]= (-2147483648);"},
        {"move_past_int32", 23, {par("MI", "7"), par("#", "2147483648")}, nullptr, "2147483648"},
        {"move_eleven_digits", 23, {par("SI", "7"), par("#", "99999999999")}, nullptr, "99999999999"},
        {"move_word_max", 23, {par("MW", "7"), par("#", "65535")}, "MW[7]= 65535;"},
        {"move_word_past", 23, {par("MW", "7"), par("#", "65536")}, nullptr, "65536"},
        {"move_word_negative", 23, {par("MW", "7"), par("#", "-1")}, nullptr, "-1"},
        {"move_30_digits_into_float", 23, {par("MF", "1"), par("#", k30)}, "MF[1]= 100000000000000000000000000000.0;"},
        {"move_40_digits_into_float", 23, {par("MF", "1"), par("#", k40)}, nullptr, k40},
        {"add_past_int32", 4, {par("MI", "1"), par("#", "3000000000"), par("MI", "3")}, nullptr, "3000000000"},
        {"add_negative_into_word", 4, {par("#", "-1"), par("MW", "2"), par("MW", "3")}, "MW[3]=MW[2] + (-1);"},
        {"add_into_float", 4, {par("MI", "1"), par("#", "-3000000000"), par("MF", "3")},
         "MF[3]=(-3000000000.0) + MI[1];"},
        {"fill_bits", 29, {par("QP", "10"), par("#", "5"), par("#", "4")}, nullptr, "5"},
        {"fill_bits_with_1", 29, {par("QP", "10"), par("#", "1"), par("#", "4")}, "QP[l+10]=1;"},
        {"shift_count", 50, {par("#", "4294967296"), par("MW", "1"), par("MW", "2")}, nullptr, "4294967296"},
        {"on_delay_fits", 30, {par("#", "1000"), par("#", "2147483"), par("TM", "1")}, " Tcnt[1]=2147483*1000;"},
        {"on_delay_ticks_leave_32_bits", 30, {par("#", "10000"), par("#", "1000000"), par("TM", "1")}, nullptr,
         "1000000", 3143},
        {"on_delay_negative", 30, {par("#", "10"), par("#", "-5"), par("TM", "1")}, nullptr, "-5", 3142},
        {"off_delay_negative_base", 31, {par("#", "-1"), par("MI", "1"), par("TM", "1")}, nullptr, "-1", 3142},
        {"pulse_operand_preset", 32, {par("#", "10"), par("MI", "1"), par("TM", "2")}, " Tcnt[2]=MI[1]*10;"},
        {"on_off_pulse_negative", 77, {par("#", "10"), par("#", "-3"), par("TM", "4")}, nullptr, "-3", 3142},
        {"counter_negative", 37, {par("CN", "1"), par("MI", "50"), par("#", "-1")}, nullptr, "-1", 3144},
        {"counter_past_int32", 38, {par("CN", "2"), par("MI", "51"), par("#", "2147483648")}, nullptr, "2147483648"},
    };
    // Every case gets a KId of its own, so an error that names the element of an earlier case is
    // caught.
    int KId = 10;
    for (const ConstantCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the error of one case would fail the next.
        errors.clear();
        el(KId, c.kind, c.P);
        const QStringList lines = statement(QStringLiteral("((_99999_)):%1").arg(KId));
        if (c.line) {
            EXPECT_TRUE(errors.empty()) << errorTexts().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(lines.contains(QLatin1String(c.line))) << lines.join(QLatin1Char('\n')).toStdString();
        } else {
            // An error reads as its first field, the KId and the prefix, then "->" and the
            // caption, here "2:12:2147483648->" for the third case. The whole list is compared, so
            // a second error for the same constant fails too.
            EXPECT_EQ(errorTexts(), QStringList{QStringLiteral("2:%1:").arg(KId) + QLatin1String(c.constant) + "->" +
                                                text(c.text)});
            // mid gives an empty list when there are fewer than three lines, so a short result
            // fails the comparison instead of reading past the end.
            EXPECT_EQ(lines.mid(2, 1), QStringList{"{"}) << "the element gives no lines";
        }
        ++KId;
    }
}

// Comparisons take the other side's kind: a float compares with a wide constant as a float.
TEST_F(GeneratorTest, ComparedConstantsFitTheOtherSide)
{
    // Both integer cases miss the 32-bit range by one: 2147483648 above it and -2147483649 below
    // it.
    el(1, 8, {par("#", "2147483648"), par("MI", "2")});
    el(2, 10, {par("#", "99999999999"), par("MF", "2")});
    el(3, 14, {par("MI", "1"), par("#", "20"), par("#", "-2147483649")});
    // The second parameter is written on the left, so the constant given first ends up on the
    // right, with ".0" to make it a floating literal.
    EXPECT_EQ(condition(2), QStringLiteral(" (MF[2]>99999999999.0) "));
    EXPECT_TRUE(condition(1).isEmpty());
    // One bad limit empties the whole condition, even though the other limit, 20, fits.
    EXPECT_TRUE(condition(3).isEmpty());
    EXPECT_EQ(errorTexts(), (QStringList{"2:1:2147483648->" + text(3141), "2:3:-2147483649->" + text(3141)}));
}

} // namespace
