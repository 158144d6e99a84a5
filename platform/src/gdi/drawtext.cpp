// DrawTextW: lines, alignment, prefixes, tabs, word breaks and end
// ellipses on top of the single-line text of text.cpp.
//
// Not handled (the flags are ignored): DT_TABSTOP, DT_PATH_ELLIPSIS,
// DT_WORD_ELLIPSIS, DT_MODIFYSTRING, DT_RTLREADING, DT_PREFIXONLY,
// DT_EDITCONTROL.
#include "gdi/text.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>

using namespace ce::gdi;

namespace {

struct Line {
    std::u16string text;
    std::vector<int> advances;
    std::vector<std::size_t> source; // where each unit came from in the paragraph, and its end
    std::vector<std::size_t> tabs;   // the units that are expanded tabs, in order
    int prefix = -1;                 // the unit to underline, or -1
    bool afterCut = false;           // empty, of the line end just after a DT_WORDBREAK cut
    int Width() const { return Saturated(std::accumulate(advances.begin(), advances.end(), std::int64_t(0))); }
};

// The text without its prefix marks: "&&" stands for "&", "&x" shows x
// underlined (the last such x counts); a last "&" with nothing to mark shows
// as itself at the end of the whole text, and not at the end of a line.
void StripPrefixes(std::u16string_view text, bool endsTheText, Line& line) {
    line.prefix = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            if (text[i + 1] != u'&') line.prefix = static_cast<int>(line.text.size());
            ++i;
        } else if (text[i] == u'&' && !endsTheText) {
            break;
        }
        line.text += text[i];
        line.source.push_back(i);
    }
    line.source.push_back(text.size());
}

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

// Where DT_WORDBREAK may end a line between two units: after a space, a
// tab (one that DT_EXPANDTABS expands is a space by then), a hyphen, an
// ellipsis or one of "/|!?}", or before one of "%\\$+", as Win32 breaks them.
bool BreaksBetween(char16_t before, char16_t after) {
    return before == u' ' || before == u'\t' || before == u'-' || before == u'\u2026' ||
           std::u16string_view(u"/|!?}").find(before) != std::u16string_view::npos ||
           std::u16string_view(u"%\\$+").find(after) != std::u16string_view::npos;
}

class Layout {
public:
    // A rectangle of negative width sets no limit: nothing is broken or
    // shortened.
    Layout(RealizedFont& font, UINT format, std::int64_t width)
        : font_(font), format_(format), width_(width < 0 ? INT64_MAX : width) {
        tabStop_ = 8 * std::int64_t(font.Metrics().tmAveCharWidth);
    }

    std::vector<Line> Lines(std::u16string_view text) {
        std::vector<Line> lines;
        if (format_ & DT_SINGLELINE) {
            lines.push_back(Measure(text, true));
            ShortenTheLast(lines);
            return lines;
        }
        // A line ends at "\r\n", "\n\r", "\r" or "\n"; one at the very end
        // of the text starts no further line. A line that DT_WORDBREAK cuts
        // short ends there: the rest, its line end included, is laid out
        // again.
        std::size_t start = 0;
        bool cut = false;
        while (true) {
            std::size_t end = start;
            while (end < text.size() && !IsLineEnd(text[end])) ++end;
            Line line = Measure(text.substr(start, end - start), end == text.size());
            if (std::size_t taken = (format_ & DT_WORDBREAK) ? Break(lines, line) : 0) {
                start += taken;
                cut = true;
                if (start == text.size()) break;
                continue;
            }
            line.afterCut = cut && line.text.empty();
            cut = false;
            lines.push_back(std::move(line));
            if (end == text.size()) break;
            if (end + 1 < text.size() && text[end] != text[end + 1] && IsLineEnd(text[end + 1])) ++end;
            start = end + 1;
            if (start == text.size()) break;
        }
        ShortenTheLast(lines);
        return lines;
    }

private:
    // The first line of a paragraph too wide for the rectangle, pushed onto
    // lines; answers how much of the paragraph it took, or 0 when the
    // paragraph fits. Each stretch between expanded tabs is judged by the
    // width left at its start (none left is no limit). Where a stretch does
    // not fit, the line ends at the space after the characters that fit, or
    // after the last break among them (BreaksBetween; centred or right-aligned,
    // without a space there), or (a word wider than what is left) after the
    // whole word, which ends at a space or at the stretch's end. One space
    // after the cut is passed over.
    std::size_t Break(std::vector<Line>& lines, const Line& line) {
        const std::size_t length = line.text.size();
        std::size_t from = 0;
        std::int64_t x = 0;
        while (from < length) {
            std::size_t to = from;
            while (to < length && !std::binary_search(line.tabs.begin(), line.tabs.end(), to)) ++to;
            const std::int64_t left = width_ - x;
            std::size_t fit = from;
            for (std::int64_t extent = 0; fit < to; ++fit) {
                extent += line.advances[fit];
                if (left >= 0 && extent > left) break;
            }
            if (fit == to) {
                for (std::size_t i = from; i < std::min(to + 1, length); ++i) x += line.advances[i];
                from = to + 1;
                continue;
            }
            std::size_t cut, next;
            if (line.text[fit] == u' ') {
                cut = fit;
                next = fit + 1;
            } else {
                cut = fit;
                while (cut > from && !BreaksBetween(line.text[cut - 1], line.text[cut])) --cut;
                if (cut > from) {
                    next = cut;
                    if ((format_ & (DT_CENTER | DT_RIGHT)) && line.text[cut - 1] == u' ') --cut;
                } else {
                    cut = fit;
                    while (cut < to && line.text[cut] != u' ') ++cut;
                    next = cut < to ? cut + 1 : cut;
                }
            }
            Line piece;
            piece.text = line.text.substr(0, cut);
            piece.advances.assign(line.advances.begin(), line.advances.begin() + static_cast<std::ptrdiff_t>(cut));
            if (line.prefix >= 0 && line.prefix < static_cast<int>(cut)) piece.prefix = line.prefix;
            lines.push_back(std::move(piece));
            return line.source[next];
        }
        return 0;
    }

    Line Measure(std::u16string_view source, bool endsTheText) {
        Line line;
        if (format_ & DT_NOPREFIX) {
            line.text = std::u16string(source);
            for (std::size_t i = 0; i <= source.size(); ++i) line.source.push_back(i);
        } else {
            StripPrefixes(source, endsTheText, line);
        }
        if (format_ & DT_HIDEPREFIX) line.prefix = -1;
        Advances(font_, line.text.data(), static_cast<int>(line.text.size()), line.advances);
        if (format_ & DT_EXPANDTABS) {
            std::int64_t x = 0;
            for (std::size_t i = 0; i < line.text.size(); ++i) {
                if (line.text[i] == u'\t' && tabStop_ > 0) {
                    line.advances[i] = static_cast<int>(tabStop_ - x % tabStop_);
                    line.text[i] = u' ';
                    line.tabs.push_back(i);
                }
                x += line.advances[i];
            }
        }
        return line;
    }

    // With DT_END_ELLIPSIS the end of the text, when too wide for the
    // rectangle, is shortened to what fits with "..."; other lines are only
    // clipped, and so is a line with expanded tabs. The end is the last
    // line, or the line cut just before it when that holds only the line end
    // after the cut.
    void ShortenTheLast(std::vector<Line>& lines) {
        Line& line = lines.size() > 1 && lines.back().afterCut ? lines[lines.size() - 2] : lines.back();
        if ((format_ & DT_END_ELLIPSIS) && !line.text.empty() && line.tabs.empty() && line.Width() > width_) {
            std::vector<int> dots;
            const int dotsWidth = Advances(font_, u"...", 3, dots);
            std::size_t keep = 0;
            for (std::int64_t extent = 0; keep < line.text.size(); ++keep) {
                extent += line.advances[keep];
                if (extent > width_ - dotsWidth) break;
            }
            line.text = line.text.substr(0, keep) + u"...";
            line.advances.resize(keep);
            line.advances.insert(line.advances.end(), dots.begin(), dots.end());
            if (line.prefix >= static_cast<int>(keep)) line.prefix = -1;
        }
    }

    RealizedFont& font_;
    UINT format_;
    std::int64_t width_;
    std::int64_t tabStop_;
};

} // namespace

int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc) return 0;
    if (!text || !rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    RealizedFont* font = DcFont(*dc);
    if (!font) return 0;
    const TEXTMETRICW& tm = font->Metrics();
    const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    const std::size_t length = count < 0 ? std::char_traits<char16_t>::length(text) : static_cast<std::size_t>(count);
    if (length == 0 && count < 0) {
        // An empty text to its end is one line's height at the top, measured
        // as nothing wide and, unless single-line, nothing high.
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = (format & DT_SINGLELINE) ? Saturated(std::int64_t(rect->top) + lineHeight) : rect->top;
        }
        return lineHeight;
    }
    if (length == 0 && text[0] != 0) return lineHeight; // nothing of a text: a line high, the rectangle as it was
    const Rect r = Rect::From(*rect);
    const std::vector<Line> lines = Layout(*font, format, r.Width()).Lines(std::u16string_view(text, length));

    // A single line is placed by its own height (none for an empty one).
    std::int64_t y = r.top;
    if (format & DT_SINGLELINE) {
        const int height = lines.front().text.empty() ? 0 : tm.tmHeight;
        if (format & DT_VCENTER)
            y = r.top + r.Height() / 2 - height / 2;
        else if (format & DT_BOTTOM)
            y = std::int64_t(r.bottom) - height;
    }
    const Rect* clip = (format & DT_NOCLIP) ? nullptr : &r;
    // Drawing stops once the next line would start below the rectangle.
    const bool stopsAtTheBottom = !(format & (DT_NOCLIP | DT_CALCRECT));
    const Pixel colour = dc->DevicePixel(dc->textColor);
    int widest = 0;
    for (const Line& line : lines) {
        const int width = line.Width();
        widest = std::max(widest, width);
        int x = r.left;
        if (format & DT_CENTER)
            x = Saturated(r.left + (r.Width() - width) / 2);
        else if (format & DT_RIGHT)
            x = Saturated(std::int64_t(r.right) - width);
        if (!(format & DT_CALCRECT)) {
            DrawLine(*dc, *font, x, Saturated(y), line.text.data(), static_cast<int>(line.text.size()), line.advances,
                     clip);
            if (line.prefix >= 0) {
                // A one-pixel line under the character, one row below the
                // baseline, one pixel short of the character's advance.
                std::int64_t from =
                    x + std::accumulate(line.advances.begin(), line.advances.begin() + line.prefix, std::int64_t(0));
                std::int64_t to = from + line.advances[static_cast<std::size_t>(line.prefix)] - 1;
                std::int64_t row = std::int64_t(y) + tm.tmAscent + 1;
                Rect bar =
                    Rect{Saturated(from), Saturated(row), Saturated(to), Saturated(row + 1)}.Intersect(dc->ClipBox());
                if (clip) bar = bar.Intersect(*clip);
                if (!bar.Empty()) SolidRect(dc->Target(), bar, SolidOp::Copy(colour));
            }
        }
        y += lineHeight;
        if (stopsAtTheBottom && y > r.bottom) break;
    }
    if (format & DT_CALCRECT) {
        rect->right = Saturated(std::int64_t(rect->left) + widest);
        rect->bottom = Saturated(y);
    }
    // A text drawn is never answered as a failure: a height of 0 is 1.
    const int height = Saturated(y - r.top);
    return height == 0 ? 1 : height;
}
