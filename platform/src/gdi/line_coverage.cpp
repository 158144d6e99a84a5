/*
 * Composes the glyph bitmaps of a text line into one coverage mask and remembers the outcome for a
 * few lines. CoverageOfLine looks for an entry with the same font, text and advances; on a miss it
 * refills the entry filled longest ago with whatever Make returns. A null from Make is remembered
 * too, so a line that cannot have a mask is not tried again on each draw. The returned pointer
 * belongs to its entry and is good only until that entry is refilled, so use it under the GDI lock
 * and do not store it.
 */
#include "gdi/line_coverage.h"

#include "gdi/kept_few.h"

#include <algorithm>
#include <string>

namespace ce::gdi {

namespace {

// Lines longer than this, or masks larger, are not kept.
constexpr int kMaxUnits = 256;
// Counts pixels of the box around the line: 1024 x 64 is exactly the limit and still kept, 1025 x
// 64 is not.
constexpr std::int64_t kMaxMask = 64 * 1024;

struct Kept {
    std::weak_ptr<RealizedFont> owner; // to tell a font that is gone from one made at its address
    const RealizedFont* font = nullptr;
    std::u16string text;
    std::vector<int> advances;
    std::unique_ptr<LineCoverage> mask; // null: the line has none
};

// Walks the glyphs twice: first to find the box around their bitmaps, then to copy them into it.
// Null when no glyph has a bitmap, the box is too large or two glyphs cover the same pixel.
std::unique_ptr<LineCoverage> Make(RealizedFont& font, const WCHAR* text, int count, const std::vector<int>& advances) {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    ForEachGlyph(font, text, count, advances, [&](const Glyph& g, std::int64_t pen) {
        if (g.width <= 0 || g.height <= 0) return;
        // Glyph tops count upwards from the baseline, mask rows downwards, hence the sign: top 10
        // and height 12 span rows -10 up to, not including, 2.
        const std::int64_t l = pen + g.left, t = -std::int64_t(g.top);
        if (!any) {
            left = l, top = t, right = l + g.width, bottom = t + g.height;
            any = true;
            return;
        }
        left = std::min(left, l), top = std::min(top, t);
        right = std::max(right, l + g.width), bottom = std::max(bottom, t + g.height);
    });
    if (!any || (right - left) * (bottom - top) > kMaxMask) return nullptr;
    auto mask = std::make_unique<LineCoverage>();
    mask->left = static_cast<int>(left);
    mask->top = static_cast<int>(top);
    mask->width = static_cast<int>(right - left);
    mask->height = static_cast<int>(bottom - top);
    mask->coverage.assign(static_cast<std::size_t>(mask->width) * static_cast<std::size_t>(mask->height), 0);
    bool overlap = false;
    ForEachGlyph(font, text, count, advances, [&](const Glyph& g, std::int64_t pen) {
        if (overlap || g.width <= 0 || g.height <= 0) return;
        const std::size_t x0 = static_cast<std::size_t>(pen + g.left - left);
        const std::size_t y0 = static_cast<std::size_t>(-std::int64_t(g.top) - top);
        for (std::size_t y = 0; y < static_cast<std::size_t>(g.height); ++y) {
            const std::uint8_t* from = g.coverage.data() + y * static_cast<std::size_t>(g.width);
            std::uint8_t* to = mask->coverage.data() + (y0 + y) * static_cast<std::size_t>(mask->width) + x0;
            for (std::size_t x = 0; x < static_cast<std::size_t>(g.width); ++x) {
                // The boxes of neighbouring glyphs may overlap as long as their covered pixels do
                // not; copying zeros would wipe out coverage the earlier glyph left there.
                if (from[x] == 0) continue;
                if (to[x] != 0) overlap = true;
                to[x] = from[x];
            }
        }
    });
    if (overlap) return nullptr;
    mask->rows.resize(static_cast<std::size_t>(mask->height));
    for (int y = 0; y < mask->height; ++y) {
        const std::uint8_t* row =
            mask->coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(mask->width);
        int first = 0, end = mask->width;
        while (first < end && row[first] == 0) ++first;
        while (end > first && row[end - 1] == 0) --end;
        mask->rows[static_cast<std::size_t>(y)] = {first, end};
    }
    return mask;
}

} // namespace

const LineCoverage* CoverageOfLine(const std::shared_ptr<RealizedFont>& font, const WCHAR* text, int count,
                                   const std::vector<int>& advances) {
    if (!font || count <= 0 || count > kMaxUnits) return nullptr;
    auto& cache = KeptFew<Kept, 8>::Instance();
    const std::u16string_view line(text, static_cast<std::size_t>(count));
    const Kept* found = cache.Find([&](const Kept& kept) {
        // The same text can be spaced differently, so the advances are part of the key. The caller
        // must supply at least count of them.
        return kept.font == font.get() && !kept.owner.expired() && kept.text == line &&
               std::equal(advances.begin(), advances.begin() + count, kept.advances.begin(), kept.advances.end());
    });
    if (found) return found->mask.get();
    // A hit does not renew an entry: replacement follows the order of filling.
    Kept& kept = cache.Oldest();
    kept.owner = font;
    kept.font = font.get();
    kept.text.assign(line);
    kept.advances.assign(advances.begin(), advances.begin() + count);
    kept.mask = Make(*font, text, count, advances);
    return kept.mask.get();
}

} // namespace ce::gdi
