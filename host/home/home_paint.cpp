// The home screen's paint: the phone's status bar and soft keys when they
// change, the background, its own rows, each plug-in row's paint event and
// the selection, then the frame; and the player's strip.
#include "host/home/home_screen.h"

#include <algorithm>

#include "host/common/text.h"
#include "host/home/home_screen_parts.h"

namespace home {

namespace {

// What a text row of the layout writes for today's date.
const char kDatePlaceholder[] = "{date}";

} // namespace

// Only the first placeholder is replaced, and the date is asked for at each call, so a repaint
// after the phone's midnight shows the new day. In "Today {date}" the match is at offset 6, and
// the six characters there (the array's size less its terminator) give way to the date. The
// layout's own text stays as it was.
std::string HomeScreen::RowText(const LayoutRow& entry) const {
    std::string text = entry.text;
    std::size_t at = text.find(kDatePlaceholder);
    if (at != std::string::npos) text.replace(at, sizeof kDatePlaceholder - 1, DateText(PhoneTime()));
    return text;
}

// The bars stay on the surface between frames, since PaintRows fills just the area between them.
// An empty shownClock_ and a false softKeysShown_ force both to be drawn again.
void HomeScreen::PaintFrameParts() {
    std::string clock = ClockText(PhoneTime());
    if (clock != shownClock_) {
        frame_->PaintStatusBar(*screen_, clock);
        shownClock_ = clock;
    }
    if (!softKeysShown_) {
        frame_->PaintSoftKeys(*screen_);
        softKeysShown_ = true;
    }
}

// A plug-in gets its full rectangle even where the clip cuts it. The cause -1 ties the event to no
// entry of causes_. A row whose plug-in could not be created shows the bare background.
void HomeScreen::PaintRow(Surface& into, std::size_t index, const RECT& bounds) {
    Row& row = rows_[index];
    bool selected = static_cast<int>(index) == selected_;
    if (row.plugin) {
        HostEvent event = {};
        event.Kind = HostEventPaint;
        event.Dc = into.dc();
        event.Selected = selected;
        event.Bounds = bounds;
        SendToRow(index, event, -1);
    } else if (!row.empty) {
        if (selected) into.Fill(bounds, colours_.Get(layout_.highlightColor(), kDefaultHighlight));
        RECT text = bounds;
        text.left += kTextIndent;
        into.Text(Wide(RowText(*row.entry)).c_str(), text,
                  selected ? colours_.Get(row.entry->selectedTextColor, kDefaultHighlightText)
                           : colours_.Get(row.entry->textColor, kDefaultText));
    }
}

// A row that starts at or below the area's bottom gets no rectangle, so `bounds` can be shorter
// than rows_. In an area from 20 to 100 with rows 50 high, the first two start at 20 and 70, and
// the third, at 120, is left out.
void HomeScreen::PaintRows(Surface& into, const std::vector<std::size_t>* changed) {
    const RECT area = frame_->rows();
    const COLORREF background = colours_.Get(layout_.backgroundColor(), kDefaultBackground);
    std::vector<RECT> bounds;
    LONG top = area.top;
    for (std::size_t i = 0; i < rows_.size() && top < area.bottom; ++i) {
        bounds.push_back({area.left, top, area.right, top + rows_[i].height});
        top += rows_[i].height;
    }
    if (!changed) {
        into.Fill(area, background);
        // A row never paints over the phone's bars.
        HRGN clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
        SelectClipRgn(into.dc(), clip);
        for (std::size_t i = 0; i < bounds.size(); ++i) PaintRow(into, i, bounds[i]);
        // The clip must go before the bars are next drawn on this surface. Windows keeps a copy of
        // the region, so the handle can be deleted.
        SelectClipRgn(into.dc(), NULL);
        DeleteObject(clip);
        return;
    }
    // Each changed row on the background under it, kept to its own
    // rectangle; the rows come in the order a whole repaint takes them.
    std::vector<std::size_t> order(*changed);
    // Sorting lets `unique` drop repeats: {3, 1, 3} becomes 1, 3.
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (std::size_t i : order) {
        if (i >= bounds.size()) continue;
        RECT rect;
        if (!IntersectRect(&rect, &bounds[i], &area)) continue;
        into.Fill(rect, background);
        HRGN clip = CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
        SelectClipRgn(into.dc(), clip);
        PaintRow(into, i, bounds[i]);
        SelectClipRgn(into.dc(), NULL);
        DeleteObject(clip);
    }
}

void HomeScreen::PaintStatus() {
    RECT whole = {0, 0, status_->width(), status_->height()};
    status_->Fill(whole, RGB(32, 32, 32));
    RECT text = whole;
    text.left += kTextIndent;
    status_->Text(Wide(playerState_).c_str(), text, RGB(230, 230, 230), DT_LEFT | DT_END_ELLIPSIS);
}

// `at` is the time of the cause, not of the painting. The frame's number is used up even when the
// sink fails, and the run goes on after a warning.
void HomeScreen::Paint(const std::string& cause, DWORD at, const std::vector<std::size_t>* changed) {
    PaintFrameParts();
    PaintRows(*screen_, repaintAll_ ? nullptr : changed);
    PaintStatus();
    FrameInfo info;
    info.number = ++frames_;
    info.boot = boot_;
    info.at = at;
    info.cause = cause;
    info.player = playerState_;
    std::string where, error;
    if (!sink_.Frame(info, *screen_, *status_, &where, &error)) {
        trace_.Warn("frame " + std::to_string(info.number) + ": " + error);
        return;
    }
    trace_.Add("frame",
               "frame " + std::to_string(info.number) + " (" + cause + ")" + (where.empty() ? "" : ": " + where),
               {Number("frame", info.number), Number("boot", boot_), Number("at", at), Text("cause", cause),
                Text("file", where)});
}

} // namespace home
