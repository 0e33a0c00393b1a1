// Bytes from a file repeated in a message: quoted, with control and non-ASCII bytes spelt out and
// a long run of bytes cut to what a message can hold.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "runner/quoted_input.h"

namespace qm {
namespace {

struct Quoting {
    const char* name;
    std::string bytes;
    std::string shown;
};
void PrintTo(const Quoting& q, std::ostream* os) { *os << q.name; }

class QuotedInput : public ::testing::TestWithParam<Quoting> {};

TEST_P(QuotedInput, ShowsTheBytesSafely) { EXPECT_EQ(quoted_input(GetParam().bytes), GetParam().shown); }

const std::string k60(60, 'A');

INSTANTIATE_TEST_SUITE_P(
    Bytes, QuotedInput,
    ::testing::Values(
        Quoting{"PlainWord", "Right", "\"Right\""},
        Quoting{"Nothing", "", "\"\""},
        Quoting{"SpacesAndPunctuationStay", "a b~!", "\"a b~!\""},
        // ESC [ 2 J clears a terminal: the ESC byte is spelt out, the rest is printable.
        Quoting{"TerminalEscapeCode", "\x1b[2Jx", "\"\\x1b[2Jx\""},
        Quoting{"NulDoesNotCutItShort", std::string("Up\0Down", 7), "\"Up\\x00Down\""},
        Quoting{"QuoteAndBackslashEscaped", "a\"b\\c", "\"a\\\"b\\\\c\""},
        Quoting{"DeleteAndUtf8SpeltOut", "\x7f\xc3\xa9", "\"\\x7f\\xc3\\xa9\""},
        Quoting{"NewlineAndTab", "a\nb\t", "\"a\\x0ab\\x09\""},
        Quoting{"SixtyCharactersWhole", k60, "\"" + k60 + "\""},
        Quoting{"SixtyOneCutToSixty", k60 + "B", "\"" + k60 + "…\""},
        // 58 letters leave room for two characters: a four-character escape does not fit.
        Quoting{"EscapeAtTheLimitLeftOut", std::string(58, 'A') + "\x1b", "\"" + std::string(58, 'A') + "…\""},
        Quoting{"EscapeEndingAtTheLimitKept", std::string(56, 'A') + "\x1b", "\"" + std::string(56, 'A') + "\\x1b\""}),
    [](const ::testing::TestParamInfo<Quoting>& info) { return std::string(info.param.name); });

TEST(QuotedInput, ATwentyMegabyteWordGivesAShortMessage) {
    const std::string word(20 * 1024 * 1024, 'W');
    EXPECT_EQ(quoted_input(word), "\"" + std::string(60, 'W') + "…\"");
}

}  // namespace
}  // namespace qm
