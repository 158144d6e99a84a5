// How a parameter text becomes arguments.
#include "platform/src/shell/arguments.h"

#include <gtest/gtest.h>

namespace shell_test {
namespace {

// Each row holds a text and the exact list it must split into. Quotes may open inside a word, so
// ab"c d"e stays one argument; a bare "" still gives an empty argument, while blank text gives
// none.
TEST(SplitArguments, SpacesQuotesAndDoubledQuotes) {
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {"\"two words\" one", {"two words", "one"}},
        {"ab\"c d\"e", {"abc de"}},
        {"\"\"", {""}},
        {"x \"\" y", {"x", "", "y"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"$(rm -rf x) ; |", {"$(rm", "-rf", "x)", ";", "|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ce::shell::SplitArguments(c.text), c.arguments);
    }
}

} // namespace
} // namespace shell_test
