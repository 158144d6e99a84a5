// What the rows of a layout name that a scheme or the system may lack: the
// scheme colours of each row (by the rules the rows read them with) and the
// font faces of the plug-in rows.
#pragma once

#include "host/home/layout.h"
#include "host/home/scheme_colors.h"

#include <string>
#include <vector>

namespace home {

struct NamedColour {
    std::string name;  // a scheme colour's name, as the layout gives it
    std::string where; // "FILE:LINE: row N", or the layout's file for the screen's own colours
    std::string role;  // "its text", "its highlight", ...
};

std::vector<NamedColour> ColoursNamed(const Layout& layout);

// One warning for each colour that the rows name and the scheme does not
// have, naming the scheme's file, the colour and the rows.
std::vector<std::string> MissingColours(const Layout& layout, const SchemeColors& scheme, const std::string& schemeName,
                                        const std::string& schemeFile);

// One warning for each font-face of a plug-in row that this system has no
// font of, with the face that it gives instead.
std::vector<std::string> MissingFonts(const Layout& layout);

} // namespace home
