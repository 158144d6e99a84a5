/*
 * Turns a logical font into a FreeType face of a set size, with Win32 metrics and glyph coverage
 * worked out from it. Realize asks RealizedFont::For once and keeps the answer in the Font; For
 * gets a file from FindFont, which tries the process's own faces and then fontconfig, and opens
 * and measures it. Glyphs are loaded one by one as Load is asked for them. The FreeType library
 * and the caches of matches and of realized fonts are statics shared by all callers, and the code
 * that uses them here takes no lock itself.
 */
#include "gdi/fonts.h"

#include "utf/conversion.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <tuple>

namespace ce::gdi {

namespace {

// In pixels; caps both the em and the average width asked for, so an lfHeight of -5000 gives an em
// of 1000.
constexpr int kMaxEm = 1000;
constexpr int kDefaultCellHeight = 16;

// Logical faces of the device that name no font file: the mapper looks for
// this family in their place, as the device's font substitutes do.
constexpr const char* kLogicalFaces[] = {"system", "ms shell dlg", "ms shell dlg 2", "ms sans serif"};
constexpr const char* kLogicalFaceFamily = "Liberation Sans";

// Opened at first use. A failure is kept as null and not tried again, and For then fails for every
// font.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) l = nullptr;
        return l;
    }();
    return library;
}

// Lowers byte by byte, just as ReadFaces does with family names, because FindAddedFace compares
// the two for exact equality.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Fontconfig's configuration is released when the process ends, unless a
// thread is drawing at that moment.
void ReleaseFontconfig() {
    if (auto lock = TryGuard()) FcFini();
}

bool StartFontconfig() {
    static bool started = [] {
        if (!FcInit()) return false;
        std::atexit(ReleaseFontconfig);
        return true;
    }();
    return started && FcInit();
}

using Match = FaceFile;

// The weight a logical font asks for, 1 .. 1000.
int AskedWeight(const LOGFONTW& log) {
    // For example 0 becomes 400, 5000 becomes 1000 and -5 becomes 1.
    return log.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(log.lfWeight, 1, 1000);
}

// The face for a name, weight, slant and pitch: a face the process added
// itself when one has the name, otherwise what fontconfig finds. Only the
// file is taken from its answer: whether the face must be slanted or
// emboldened is decided from the face itself, whatever styles fontconfig's
// configuration claims to have made up.
std::optional<Match> FindFont(const LOGFONTW& log) {
    static std::map<std::tuple<std::string, int, bool, int>, std::optional<Match>>* cache =
        new std::map<std::tuple<std::string, int, bool, int>, std::optional<Match>>;
    static unsigned generation = AddedFacesGeneration();
    // A file added or removed can change the answer for any name, including names that fontconfig
    // answered before, so all matches are dropped.
    if (generation != AddedFacesGeneration()) {
        cache->clear();
        generation = AddedFacesGeneration();
    }
    std::string face = ToUtf8(std::u16string_view(log.lfFaceName, Utf16Length(log.lfFaceName)));
    const int weight = AskedWeight(log);
    const bool italic = log.lfItalic != 0;
    const int pitch = log.lfPitchAndFamily;
    auto key = std::make_tuple(Lower(face), weight, italic, pitch);
    if (auto found = cache->find(key); found != cache->end()) return found->second;
    // Comes before the logical faces are replaced, so a process that adds a face named "System"
    // gets its own.
    if (std::optional<Match> added = FindAddedFace(Lower(face), weight, italic)) return (*cache)[key] = added;

    if (std::find(std::begin(kLogicalFaces), std::end(kLogicalFaces), Lower(face)) != std::end(kLogicalFaces))
        face = kLogicalFaceFamily;
    // Without a name, the family bits of lfPitchAndFamily choose a generic family; the low two
    // bits, the pitch, are looked at further down.
    if (face.empty()) {
        switch (pitch & 0xF0) {
        case FF_ROMAN: face = "serif"; break;
        case FF_MODERN: face = "monospace"; break;
        default: face = "sans-serif"; break;
        }
    }
    // Stays empty when fontconfig does not start or names no file. That answer is cached too,
    // until the added faces change.
    std::optional<Match> result;
    if (StartFontconfig()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if ((pitch & 0x3) == FIXED_PITCH) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
        // Both substitutions have to be done before FcFontMatch, which expects a pattern completed
        // by them.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult outcome;
        FcPattern* match = FcFontMatch(nullptr, pattern, &outcome);
        // These strings belong to the matched pattern, so they are copied into m before it is
        // destroyed.
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            Match m;
            m.file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(match, FC_INDEX, 0, &m.index);
            if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
                m.family = FromUtf8(reinterpret_cast<const char*>(family));
            result = m;
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    (*cache)[key] = result;
    return result;
}

// Font units times a 16.16 scale give 64ths of a pixel, rounded here to the nearest pixel. With
// 2048 units to an em of 16 pixels, 1000 units are 500/64, and (500 + 32) >> 6 is 8.
int Px(FT_Long units, FT_Fixed scale) { return static_cast<int>((FT_MulFix(units, scale) + 32) >> 6); }

} // namespace

struct RealizedFont::Private {
    FT_Face face = nullptr;
    bool mono = false;
    bool embolden = false, oblique = false;
    bool transformed = false;
    // The identity in 16.16 fixed point; only xx is changed, when lfWidth asks for a width.
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};

    ~Private() {
        if (face) FT_Done_Face(face);
    }

    // Loads a glyph by the mode used for its metrics (FreeType's default
    // hinting) or for rendering.
    bool LoadGlyph(FT_UInt index, bool forMono) {
        // FreeType applies the transform while loading, so it is set first; slant and extra weight
        // are then applied to the loaded outline in the slot.
        FT_Set_Transform(face, transformed ? &matrix : nullptr, nullptr);
        FT_Int32 flags = forMono ? (FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) : FT_LOAD_DEFAULT;
        if (FT_Load_Glyph(face, index, flags)) return false;
        if (oblique) FT_GlyphSlot_Oblique(face->glyph);
        if (embolden) FT_GlyphSlot_Embolden(face->glyph);
        return true;
    }
};

RealizedFont::RealizedFont(std::unique_ptr<Private> p) : p_(std::move(p)) {}
// Defined here because the unique_ptr can delete Private only where that type is complete.
RealizedFont::~RealizedFont() = default;

// Answers null with the last error set on failure. Equal requests share one realized font through
// the cache.
std::shared_ptr<RealizedFont> RealizedFont::For(const LOGFONTW& log) {
    std::optional<Match> match = FindFont(log);
    if (!match || !Library()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    const bool mono = log.lfQuality == NONANTIALIASED_QUALITY;
    const bool italic = log.lfItalic != 0;
    const int weight = AskedWeight(log);
    using Key = std::tuple<std::string, int, LONG, LONG, bool, bool, int>;
    static auto* cache = new std::map<Key, std::shared_ptr<RealizedFont>>;
    // Keyed by the file found rather than the name asked for, so two names that lead to the same
    // face share an entry.
    Key key{match->file, match->index, log.lfHeight, log.lfWidth, mono, italic, weight};
    if (auto found = cache->find(key); found != cache->end()) return found->second;

    auto p = std::make_unique<Private>();
    if (FT_New_Face(Library(), match->file.c_str(), match->index, &p->face)) {
        p->face = nullptr;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    FT_Face face = p->face;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && os2->version == 0xFFFF) os2 = nullptr;
    // A style that the face lacks is made up: glyphs slanted for italic,
    // emboldened for a weight of semibold or more.
    const int faceWeight = os2 && os2->usWeightClass ? os2->usWeightClass
                                                     : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL);
    p->mono = mono;
    p->oblique = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    // Asking 700 of a 400 face emboldens it; asking 700 of a 600 face does not, as 600 is already
    // semibold.
    p->embolden = weight >= FW_SEMIBOLD && faceWeight < FW_SEMIBOLD;
    FT_Long ascent = os2 ? os2->usWinAscent : 0, descent = os2 ? os2->usWinDescent : 0;
    // Without Windows ascent and descent the horizontal header's are used, or the face's own.
    // Their descender is negative below the baseline, hence the change of sign. The sum must end
    // up positive, as the em is found by dividing by it.
    if (ascent + descent == 0) {
        ascent = hhea ? hhea->Ascender : face->ascender;
        descent = hhea ? -hhea->Descender : -face->descender;
    }
    const FT_Long upem = face->units_per_EM ? face->units_per_EM : 2048;
    if (ascent + descent <= 0) ascent = upem, descent = 0;

    LONG cell = log.lfHeight == 0 ? kDefaultCellHeight : log.lfHeight;
    // A negative height is the em itself, a positive one the whole cell. With 2048 units to the em
    // and a cell of 2400 units, a height of 16 gives an em of 14, while -16 gives 16.
    long em = cell < 0 ? -static_cast<long>(cell) : FT_MulDiv(upem, cell, ascent + descent);
    em = std::clamp<long>(em, 1, kMaxEm);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em))) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Read only now, because FT_Set_Pixel_Sizes is what sets the scales.
    const FT_Fixed ys = face->size->metrics.y_scale, xs = face->size->metrics.x_scale;

    TEXTMETRICW tm{};
    tm.tmAscent = Px(ascent, ys);
    tm.tmDescent = Px(descent, ys);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, Px(ascent + descent - upem, ys));
    if (hhea) {
        // Only the part of the line gap that the cell does not already cover counts: a gap of 100
        // with a cell of 2400 and a header height of 2350 leaves 50 units.
        FT_Long gap = hhea->Line_Gap - ((ascent + descent) - (hhea->Ascender - hhea->Descender));
        tm.tmExternalLeading = std::max(0, Px(gap, ys));
    }
    // At least 1, since the stretch for lfWidth divides by it.
    int average = std::max(1, Px(os2 ? os2->xAvgCharWidth : upem / 2, xs));
    int widest = Px(hhea ? hhea->advance_Width_Max : face->max_advance_width, xs);
    if (log.lfWidth != 0) {
        // The average width asked for, whatever its sign, capped as the em is.
        const auto width = static_cast<FT_Long>(std::min<std::int64_t>(std::llabs(log.lfWidth), kMaxEm));
        p->transformed = true;
        // Asking for 12 where the face averages 8 stretches glyphs by 1.5, and a widest advance of
        // 20 becomes 30, rounded up if it is not whole.
        p->matrix.xx = FT_DivFix(width, average);
        widest = static_cast<int>((FT_MulFix(FT_Long(widest) * 64, p->matrix.xx) + 63) >> 6);
        average = static_cast<int>(width);
    }
    tm.tmAveCharWidth = average;
    tm.tmMaxCharWidth = widest;
    // An emboldened font reports the weight asked for, any other the weight of its face, even if a
    // different one was asked for.
    tm.tmWeight = p->embolden ? weight : faceWeight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    // The default and break characters are in the OS/2 table only from version 2 on.
    tm.tmDefaultChar = os2 && os2->version >= 2 ? os2->usDefaultChar : 0;
    tm.tmBreakChar = os2 && os2->version >= 2 && os2->usBreakChar ? os2->usBreakChar : 0x20;
    tm.tmItalic = italic ? 255 : 0;
    tm.tmCharSet = log.lfCharSet == SYMBOL_CHARSET ? SYMBOL_CHARSET : ANSI_CHARSET;
    BYTE family = FF_SWISS;
    if (FT_IS_FIXED_WIDTH(face)) {
        family = FF_MODERN;
    } else if (os2) {
        BYTE kind = os2->panose[0], serif = os2->panose[1];
        if (kind == 3)
            family = FF_SCRIPT;
        else if (kind == 4)
            family = FF_DECORATIVE;
        else if (kind == 2 && serif >= 2 && serif <= 10)
            family = FF_ROMAN;
    }
    // The bit named TMPF_FIXED_PITCH is set for variable-pitch fonts.
    tm.tmPitchAndFamily = static_cast<BYTE>(family | TMPF_VECTOR | (FT_IS_SFNT(face) ? TMPF_TRUETYPE : 0) |
                                            (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH));

    auto font = std::shared_ptr<RealizedFont>(new RealizedFont(std::move(p)));
    font->metrics_ = tm;
    font->family_ = match->family;
    font->underlineThickness = std::max(1, Px(face->underline_thickness, ys));
    // FreeType gives the middle of the underline, counted upwards from the baseline; the top kept
    // here counts downwards. A middle 2 pixels below the baseline and a thickness of 2 give a top
    // of 1.
    font->underlineTop = -Px(face->underline_position, ys) - font->underlineThickness / 2;
    if (os2) {
        font->strikeoutThickness = std::max(1, Px(os2->yStrikeoutSize, ys));
        font->strikeoutTop = -Px(os2->yStrikeoutPosition, ys);
    } else {
        font->strikeoutThickness = font->underlineThickness;
        font->strikeoutTop = -tm.tmAscent / 3;
    }
    // Drops only the cache's own references: a font that a Font still holds in realized lives on.
    if (cache->size() >= 64) cache->clear();
    (*cache)[key] = font;
    return font;
}

const TEXTMETRICW& RealizedFont::Metrics() {
    // The character range takes a walk through the whole character map, so it is found at the
    // first call and kept. The walk ends at glyph index 0, which means no more characters, or past
    // 0xFFFF, the last that a WCHAR holds.
    if (!charRangeKnown_) {
        charRangeKnown_ = true;
        FT_UInt index = 0;
        FT_ULong first = FT_Get_First_Char(p_->face, &index), last = first;
        for (FT_ULong c = first; index != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(p_->face, c, &index)) last = c;
        metrics_.tmFirstChar = static_cast<WCHAR>(std::min<FT_ULong>(first, 0xFFFF));
        metrics_.tmLastChar = static_cast<WCHAR>(last);
    }
    return metrics_;
}

Glyph& RealizedFont::Load(char32_t c, bool render) {
    // Elements of the map stay where they are when it grows.
    Glyph& g = c < ascii_.size() ? (ascii_[c] ? *ascii_[c] : *(ascii_[c] = &glyphs_[c])) : glyphs_[c];
    // A glyph that was only measured is loaded again when its pixels are first wanted. One that
    // could not be loaded has neither mark and is tried again at the next call.
    if (g.rendered || (!render && g.measured)) return g;
    const FT_UInt index = FT_Get_Char_Index(p_->face, c);
    if (!p_->LoadGlyph(index, false)) return g;
    FT_GlyphSlot slot = p_->face->glyph;
    g.measured = true;
    const bool exact = !p_->transformed && !p_->embolden && !p_->oblique;
    // An unaltered glyph's advance is rounded to the nearest pixel, an altered one's upwards:
    // 531/64 gives 8 in the first case and 9 in the second.
    g.advance = static_cast<int>(exact ? (slot->advance.x + 32) >> 6 : (slot->advance.x + 63) >> 6);
    if (!render) return g;
    // Set before rendering, so a glyph that fails below is not tried again; it keeps its advance
    // and has no coverage.
    g.rendered = true;
    // Loads into the same slot with monochrome hinting. The advance stays the one from the default
    // hinting, so measuring and drawing agree.
    if (p_->mono && !p_->LoadGlyph(index, true)) return g;
    if (FT_Render_Glyph(slot, p_->mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL)) return g;
    const FT_Bitmap& b = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(b.width);
    g.height = static_cast<int>(b.rows);
    // One byte a pixel, with no padding between rows; FreeType's rows are pitch bytes apart
    // instead.
    g.coverage.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
        std::uint8_t* out = g.coverage.data() + static_cast<std::ptrdiff_t>(y) * g.width;
        for (int x = 0; x < g.width; ++x) {
            // The leftmost pixel is the highest bit: pixel 10 is bit 0x20 of byte 1.
            if (b.pixel_mode == FT_PIXEL_MODE_MONO)
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            else if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
                out[x] = static_cast<std::uint8_t>(b.num_grays == 256 ? row[x] : row[x] * 255 / (b.num_grays - 1));
        }
    }
    return g;
}

RealizedFont* Realize(Font& font) {
    // After a failure realized stays null, so the next call tries again. The Font keeps ownership
    // of the font behind the pointer answered.
    if (!font.realized) font.realized = RealizedFont::For(font.log);
    return font.realized.get();
}

} // namespace ce::gdi
