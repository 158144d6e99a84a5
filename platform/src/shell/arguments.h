// Splitting a parameter text into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ce::shell {

// Arguments are separated by spaces and tabs outside double quotes; a pair
// of quotes groups (and is dropped), and "" inside quotes is one quote.
// "a \"b c\" d" gives a, b c, d.
std::vector<std::string> SplitArguments(std::string_view text);

} // namespace ce::shell
