// What the parts of the home screen share: the colours of the host's own
// drawing where the scheme has none, the player's strip and the text indent.
#pragma once

#include <windows.h>

namespace home {

// Colours of the host's own drawing where the scheme has none.
inline constexpr COLORREF kDefaultBackground = RGB(255, 255, 255);
inline constexpr COLORREF kDefaultText = RGB(0, 0, 0);
inline constexpr COLORREF kDefaultHighlight = RGB(0, 0, 160);
inline constexpr COLORREF kDefaultHighlightText = RGB(255, 255, 255);
// The player's strip under the screen, and the indent of the host's text.
inline constexpr int kStatusHeight = 18;
inline constexpr int kTextIndent = 4;

} // namespace home
