// After a scheme change: the rows that keep a colour of the scheme before
// that the new one does not give them (a row may refresh some of its
// colours and not others), found in the row's own paint.
#include "host/home/home_screen.h"

#include "host/home/home_screen_parts.h"

#include <cstdio>
#include <map>

namespace home {

namespace {

// A colour counts when it covers at least this share of one of the row's
// paints (a text's or an icon's pixels that happen to match are not meant).
const int kShareOfRow = 10; // per cent

std::string Hex(COLORREF colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

bool Gives(const SchemeColors& scheme, COLORREF colour) {
    for (const auto& named : scheme.all())
        if (named.second == colour) return true;
    return false;
}

} // namespace

void HomeScreen::NoteKeptColours(const SchemeColors& before, const std::string& beforeName) {
    const std::string& now = options_.schemes[scheme_].name;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (!row.plugin) continue;
        std::map<DWORD, long> counts; // over both paints
        const long paintPixels = static_cast<long>(screen_->width()) * row.height;
        for (int selected = 0; selected < 2; ++selected) {
            Surface picture(screen_->width(), row.height);
            if (!picture.ok()) return;
            RECT bounds = {0, 0, picture.width(), picture.height()};
            picture.Fill(bounds, colours_.Get(layout_.backgroundColor(), kDefaultBackground));
            HostEvent event = {};
            event.Kind = HostEventPaint;
            event.Dc = picture.dc();
            event.Selected = selected;
            event.Bounds = bounds;
            row.plugin->HandleEvent(&event);
            for (long p = 0; p < static_cast<long>(picture.width()) * picture.height(); ++p) {
                DWORD pixel = picture.pixels()[p] & 0xFFFFFF;
                ++counts[RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF)];
            }
        }
        for (const auto& named : before.all()) {
            COLORREF colour = named.second;
            auto found = counts.find(colour);
            if (found == counts.end() || found->second * 100 < paintPixels * kShareOfRow || Gives(colours_, colour))
                continue;
            trace_.Add("scheme",
                       RowName(i) + " keeps " + Hex(colour) + " (" + named.first + " of " + beforeName + "), which " +
                           now + " does not give it",
                       {Number("row", static_cast<long long>(i + 1)), Text("colour", Hex(colour)),
                        Text("name", named.first), Text("from", beforeName), Text("scheme", now)});
            counts.erase(found);
        }
    }
}

} // namespace home
