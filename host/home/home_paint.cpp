// The home screen's paint: the background, its own rows, each plug-in row's
// paint event and the selection, then the frame; and the player's strip.
#include "host/home/home_screen.h"

#include "host/common/text.h"
#include "host/home/home_screen_parts.h"

namespace home {

void HomeScreen::PaintRows(Surface& into) {
    RECT whole = {0, 0, into.width(), into.height()};
    into.Fill(whole, colours_.Get(layout_.backgroundColor(), kDefaultBackground));
    LONG top = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        RECT bounds = {0, top, into.width(), top + row.height};
        top += row.height;
        bool selected = static_cast<int>(i) == selected_;
        if (row.plugin) {
            HostEvent event = {};
            event.Kind = HostEventPaint;
            event.Dc = into.dc();
            event.Selected = selected;
            event.Bounds = bounds;
            SendToRow(i, event, -1);
        } else if (!row.empty) {
            if (selected) into.Fill(bounds, colours_.Get(layout_.highlightColor(), kDefaultHighlight));
            RECT text = bounds;
            text.left += kTextIndent;
            into.Text(Wide(row.entry->text).c_str(), text,
                         selected ? colours_.Get(row.entry->selectedTextColor, kDefaultHighlightText)
                                  : colours_.Get(row.entry->textColor, kDefaultText));
        }
    }
}

void HomeScreen::PaintStatus() {
    RECT whole = {0, 0, status_->width(), status_->height()};
    status_->Fill(whole, RGB(32, 32, 32));
    RECT text = whole;
    text.left += kTextIndent;
    status_->Text(Wide(playerState_).c_str(), text, RGB(230, 230, 230));
}

void HomeScreen::Paint(const std::string& cause) {
    PaintRows(*screen_);
    PaintStatus();
    FrameInfo info;
    info.number = ++frames_;
    info.at = trace_.Now();
    info.cause = cause;
    std::string where, error;
    if (!sink_.Frame(info, *screen_, *status_, &where, &error)) {
        trace_.Warn("frame " + std::to_string(info.number) + ": " + error);
        return;
    }
    trace_.Add("frame", "frame " + std::to_string(info.number) + " (" + cause + ")" + (where.empty() ? "" : ": " + where),
               {Number("frame", info.number), Text("cause", cause), Text("file", where)});
}

} // namespace home
