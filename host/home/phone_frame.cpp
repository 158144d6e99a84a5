#include "host/home/phone_frame.h"

#include "host/common/text.h"

#include <algorithm>

namespace home {

const WCHAR kLeftSoftKey[] = TEXT("Start");
const WCHAR kRightSoftKey[] = TEXT("Contacts");

namespace {

const COLORREF kBar = kPhoneBar;
const COLORREF kBarText = RGB(236, 238, 241);
const COLORREF kBarDim = RGB(88, 96, 108);
const COLORREF kBattery = RGB(120, 210, 120);
const COLORREF kRule = RGB(60, 66, 76);
// Of the four signal bars, three are lit; the battery is four fifths full.
const int kSignalBars = 4, kSignalLit = 3;
const int kBatteryFifths = 4;
const int kLeastForIcons = 96; // pixels of width

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

} // namespace

PhoneFrame::PhoneFrame(int width, int height) {
    int status = std::min(Clamp(height / 12, 8, 24), height / 4);
    int soft = std::min(Clamp(height / 11, 9, 26), height / 4);
    statusBar_ = {0, 0, width, status};
    softKeys_ = {0, height - soft, width, height};
    rows_ = {0, status, width, height - soft};
}

void PhoneFrame::PaintStatusBar(Surface& into, const std::string& clock) const {
    const RECT& bar = statusBar_;
    into.Fill(bar, kBar);
    int height = bar.bottom - bar.top;
    if (height <= 0) return;
    // A screen too narrow for the signal, the battery and the time shows
    // the time alone.
    if (bar.right - bar.left < kLeastForIcons) {
        into.Text(Wide(clock).c_str(), bar, kBarText, DT_CENTER);
        return;
    }
    int margin = std::max(1, height / 6);
    int inner = height - 2 * margin;

    // The signal: bars rising to the full inner height, at the left.
    int barWidth = std::max(1, height / 6);
    int x = bar.left + margin + 1;
    for (int i = 0; i < kSignalBars; ++i) {
        int barHeight = std::max(1, inner * (i + 1) / kSignalBars);
        RECT one = {x, bar.top + margin + inner - barHeight, x + barWidth, bar.top + margin + inner};
        into.Fill(one, i < kSignalLit ? kBarText : kBarDim);
        x += barWidth + std::max(1, barWidth / 2);
    }

    // The battery: a case with a nub at the right edge, filled to its level.
    int caseHeight = std::max(3, inner * 2 / 3);
    int caseWidth = std::max(6, caseHeight * 2);
    int nub = std::max(1, caseWidth / 12);
    RECT body = {bar.right - margin - 1 - nub - caseWidth, bar.top + (height - caseHeight) / 2, 0, 0};
    body.right = body.left + caseWidth;
    body.bottom = body.top + caseHeight;
    RECT tip = {body.right, body.top + caseHeight / 3, body.right + nub, body.bottom - caseHeight / 3};
    into.Fill(body, kBarText);
    RECT hollow = body;
    InflateRect(&hollow, -1, -1);
    into.Fill(hollow, kBar);
    into.Fill(tip, kBarText);
    RECT level = hollow;
    InflateRect(&level, -1, -1);
    if (level.right > level.left) {
        level.right = level.left + (level.right - level.left) * kBatteryFifths / 5;
        into.Fill(level, kBattery);
    }

    // The time of day in the middle.
    into.Text(Wide(clock).c_str(), bar, kBarText, DT_CENTER);
}

void PhoneFrame::PaintSoftKeys(Surface& into) const {
    const RECT& bar = softKeys_;
    into.Fill(bar, kBar);
    if (bar.bottom <= bar.top) return;
    RECT rule = {bar.left, bar.top, bar.right, bar.top + 1};
    into.Fill(rule, kRule);
    int indent = std::max(2, static_cast<int>((bar.right - bar.left) / 30));
    RECT left = {bar.left + indent, bar.top + 1, (bar.left + bar.right) / 2, bar.bottom};
    RECT right = {(bar.left + bar.right) / 2, bar.top + 1, bar.right - indent, bar.bottom};
    into.Text(kLeftSoftKey, left, kBarText, DT_LEFT | DT_END_ELLIPSIS);
    into.Text(kRightSoftKey, right, kBarText, DT_RIGHT | DT_END_ELLIPSIS);
}

} // namespace home
