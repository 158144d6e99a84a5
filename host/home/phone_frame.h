// The phone around the home rows: a status bar at the top (signal, battery,
// the time of day) and a soft-key bar at the bottom with its two labels,
// painted with GDI into the screen. The rows get what is between them.
#pragma once

#include "host/home/surface.h"

#include <string>

namespace home {

class PhoneFrame {
public:
    // For a screen of `width` x `height` pixels: bars in proportion to its
    // height, never more than a quarter of it each.
    PhoneFrame(int width, int height);

    const RECT& statusBar() const { return statusBar_; }
    const RECT& softKeys() const { return softKeys_; }
    const RECT& rows() const { return rows_; }

    // `clock` is the time of day, "09:41".
    void PaintStatusBar(Surface& into, const std::string& clock) const;
    void PaintSoftKeys(Surface& into) const;

private:
    RECT statusBar_;
    RECT softKeys_;
    RECT rows_;
};

// The colour of both bars.
inline constexpr COLORREF kPhoneBar = RGB(18, 22, 28);

// The labels of the two soft keys.
extern const WCHAR kLeftSoftKey[];
extern const WCHAR kRightSoftKey[];

} // namespace home
