// DrawTextW: lines, alignment, prefixes, tabs, word breaks and end
// ellipses on top of the single-line text of text.cpp.
//
// Not handled (the flags are ignored): DT_TABSTOP, DT_PATH_ELLIPSIS,
// DT_WORD_ELLIPSIS, DT_MODIFYSTRING, DT_RTLREADING, DT_PREFIXONLY,
// DT_EDITCONTROL.
#include "gdi/text.h"

#include <numeric>
#include <string>

using namespace ce::gdi;

namespace {

struct Line {
    std::u16string text;
    std::vector<int> advances;
    int prefix = -1;  // the unit to underline, or -1
    int Width() const { return Saturated(std::accumulate(advances.begin(), advances.end(), std::int64_t(0))); }
};

// The text without its prefix marks: "&&" stands for "&", and "&x" shows x
// underlined (the last such x counts).
std::u16string StripPrefixes(std::u16string_view text, int& prefix) {
    std::u16string out;
    prefix = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size()) break;
        if (text[i + 1] != u'&') prefix = static_cast<int>(out.size());
        out += text[++i];
    }
    return out;
}

class Layout {
public:
    Layout(RealizedFont& font, UINT format, std::int64_t width) : font_(font), format_(format), width_(width) {
        tabStop_ = 8 * std::int64_t(font.Metrics().tmAveCharWidth);
    }

    std::vector<Line> Lines(std::u16string_view text) {
        std::vector<Line> lines;
        if (format_ & DT_SINGLELINE) {
            Add(lines, text);
            return lines;
        }
        // A line ends at "\r\n", "\n\r", "\r" or "\n"; one at the very end
        // of the text starts no further line.
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
            Add(lines, text.substr(start, i - start));
            if (i + 1 < text.size() && text[i] != text[i + 1] && (text[i + 1] == u'\r' || text[i + 1] == u'\n')) ++i;
            start = i + 1;
            if (start == text.size()) break;
        }
        return lines;
    }

private:
    // One paragraph, broken at spaces when DT_WORDBREAK asks for it.
    void Add(std::vector<Line>& lines, std::u16string_view paragraph) {
        Line line = Measure(paragraph);
        if (!(format_ & DT_WORDBREAK) || line.Width() <= width_) {
            Finish(lines, std::move(line));
            return;
        }
        std::size_t start = 0;
        while (start < line.text.size()) {
            std::size_t end = start, lastBreak = std::u16string::npos;
            std::int64_t extent = 0;
            for (; end < line.text.size(); ++end) {
                if (line.text[end] == u' ') lastBreak = end;
                extent += line.advances[end];
                if (extent > width_ && lastBreak != std::u16string::npos && lastBreak > start) break;
            }
            std::size_t cut = end < line.text.size() ? lastBreak : end;
            std::size_t next = cut;
            while (next < line.text.size() && line.text[next] == u' ') ++next;
            Line piece;
            piece.text = line.text.substr(start, cut - start);
            piece.advances.assign(line.advances.begin() + static_cast<std::ptrdiff_t>(start),
                                  line.advances.begin() + static_cast<std::ptrdiff_t>(cut));
            if (line.prefix >= static_cast<int>(start) && line.prefix < static_cast<int>(cut))
                piece.prefix = line.prefix - static_cast<int>(start);
            Finish(lines, std::move(piece));
            start = next;
        }
    }

    Line Measure(std::u16string_view source) {
        Line line;
        line.text = (format_ & DT_NOPREFIX) ? std::u16string(source) : StripPrefixes(source, line.prefix);
        if (format_ & DT_HIDEPREFIX) line.prefix = -1;
        Advances(font_, line.text.data(), static_cast<int>(line.text.size()), line.advances);
        if (format_ & DT_EXPANDTABS) {
            std::int64_t x = 0;
            for (std::size_t i = 0; i < line.text.size(); ++i) {
                if (line.text[i] == u'\t' && tabStop_ > 0) {
                    line.advances[i] = static_cast<int>(tabStop_ - x % tabStop_);
                    line.text[i] = u' ';
                }
                x += line.advances[i];
            }
        }
        return line;
    }

    // Shortens a line too wide for the rectangle to what fits with "...".
    void Finish(std::vector<Line>& lines, Line line) {
        if ((format_ & DT_END_ELLIPSIS) && line.Width() > width_) {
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
        lines.push_back(std::move(line));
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
    return Saturated(y - r.top);
}
