// The text of a scheme file, for tests and benchmarks.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qtp::test {

// name and value attributes of one `color` element.
using SchemeColors = std::vector<std::pair<std::string, std::string>>;

// A scheme file's text: document element `root` ("colorscheme" or "home")
// with one `scheme` child holding the colours.
inline std::string SchemeText(const std::string& root, const SchemeColors& colors) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root + ">\n  <scheme>\n";
    for (const auto& [name, value] : colors) text += "    <color name=\"" + name + "\" value=\"" + value + "\"/>\n";
    return text + "  </scheme>\n</" + root + ">\n";
}

} // namespace qtp::test
