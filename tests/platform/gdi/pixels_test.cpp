// Every case of vectors/gdi_pixels.json replayed: the same drawing on the
// same canvas gives the same pixels and the same result.
#include "platform/gdi/gdi_fixture.h"

#include <regex>
#include <sstream>
#include <vector>

using gdi_test::Canvas;
using gdi_test::ColorFromHex;
using gdi_test::Hex;
using nlohmann::json;

namespace {

const json& Pixels() {
    static const json recording = gdi_test::Recording("gdi_pixels.json");
    return recording;
}

// Each recorded point is an [x, y] pair; the order is kept, since it decides the outline drawn.
std::vector<POINT> Points(const json& list) {
    std::vector<POINT> points;
    for (const auto& p : list) points.push_back({p[0].get<LONG>(), p[1].get<LONG>()});
    return points;
}

// "CreatePen(PS_SOLID, 1, \"0xFF0000\")", "CreatePen(PS_SOLID,1,0xFF0000)" or
// "NULL_PEN".
HGDIOBJ PenFrom(const std::string& text) {
    // The stock pen is tried first, as its text has no width or colour to read. Callers delete the
    // result either way, which a stock object survives.
    if (text.find("NULL_PEN") != std::string::npos) return GetStockObject(NULL_PEN);
    std::smatch m;
    EXPECT_TRUE(std::regex_search(text, m, std::regex(R"(CreatePen\(PS_SOLID,\s*(\d+),\s*"?(0x[0-9A-Fa-f]{6}))")))
        << text;
    // From the first example above, m[1] is "1" and m[2] is "0xFF0000". Text matching neither form
    // fails the check, and stoi then throws on the empty match.
    return CreatePen(PS_SOLID, std::stoi(m[1]), ColorFromHex(json(m[2].str())));
}

HGDIOBJ BrushFrom(const std::string& text) {
    if (text.find("NULL_BRUSH") != std::string::npos) return GetStockObject(NULL_BRUSH);
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(CreateSolidBrush\("?(0x[0-9A-Fa-f]{6}))")))
        return CreateSolidBrush(ColorFromHex(json(m[1].str())));
    // Some cases describe the brush only in words. Other text is reported as a failure, and
    // drawing goes on with blue.
    EXPECT_NE(text.find("blue brush"), std::string::npos) << text;
    return CreateSolidBrush(RGB(0, 0, 255));
}

// The 4 x 4 source picture of the blit cases, in its own DC.
class Source {
public:
    explicit Source(const json& source) : canvas_(source["w"].get<int>(), source["h"].get<int>()) {
        for (int y = 0; y < canvas_.Height(); ++y)
            for (int x = 0; x < canvas_.Width(); ++x) {
                // A row is a string with one character per pixel, and the legend turns that
                // character into the pixel value.
                std::string key(1, source["rows"][y].get<std::string>()[x]);
                canvas_.At(x, y) = Hex(source["legend"][key]);
            }
    }
    // The DC belongs to the canvas, so the Source must outlive the blit that reads from it.
    HDC Dc() const { return canvas_.Dc(); }

private:
    Canvas canvas_;
};

DWORD Rop(const std::string& name) {
    if (name == "SRCCOPY") return SRCCOPY;
    if (name == "SRCAND") return SRCAND;
    if (name == "SRCPAINT") return SRCPAINT;
    // Reports the name and carries on with a plain copy, so the remaining cases still run.
    ADD_FAILURE() << "unknown raster operation " << name;
    return SRCCOPY;
}

// Draws one case on the canvas and answers its results, keyed as recorded.
json Draw(const json& c, Canvas& canvas) {
    const std::string name = c["name"];
    const json& in = c["inputs"];
    const HDC dc = canvas.Dc();
    json results;
    // The first letter of the name picks the group: a and f are polygons, b lines, c rectangles, d
    // TransparentBlt and e BitBlt.
    switch (name[0]) {
    case 'a':
    case 'f':
    case 'b': {
        HGDIOBJ pen = PenFrom(in["pen"]);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        // Without a recorded brush the DC keeps its own, and the null handle skips the restoring
        // below.
        HGDIOBJ brush = in.contains("brush") ? BrushFrom(in["brush"]) : nullptr;
        HGDIOBJ oldBrush = brush ? SelectObject(dc, brush) : nullptr;
        // The mode is not set back, because every case gets a canvas of its own.
        if (in.contains("poly_fill_mode")) SetPolyFillMode(dc, in["poly_fill_mode"] == "WINDING" ? WINDING : ALTERNATE);
        std::vector<POINT> points = Points(in["points"]);
        if (name[0] != 'b') {
            results["Polygon_return"] = Polygon(dc, points.data(), static_cast<int>(points.size()));
        } else if (in["api"].get<std::string>().rfind("MoveToEx", 0) == 0) {
            BOOL ok = MoveToEx(dc, points[0].x, points[0].y, nullptr);
            // Each point after the first ends one segment, and after the first failure no further
            // LineTo is made.
            for (std::size_t i = 1; i < points.size(); ++i) ok = ok && LineTo(dc, points[i].x, points[i].y);
            results["return"] = ok;
        } else {
            results["return"] = Polyline(dc, points.data(), static_cast<int>(points.size()));
        }
        // Deselected before deletion, so that the pen is destroyed now and not when the canvas
        // goes.
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        if (brush) {
            SelectObject(dc, oldBrush);
            DeleteObject(brush);
        }
        break;
    }
    case 'c': {
        const json& r = in["rect"];
        RECT rect{r[0], r[1], r[2], r[3]};
        const std::string how = c["how"];
        // The same text describes both the brush and, for Rectangle, the pen; each helper picks
        // out its own part.
        HGDIOBJ brush = BrushFrom(how);
        if (how.rfind("Rectangle", 0) == 0) {
            HGDIOBJ pen = PenFrom(how);
            HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
            results["Rectangle_return"] = Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(pen);
        } else {
            results["FillRect_return"] = FillRect(dc, &rect, HBRUSH(brush));
        }
        DeleteObject(brush);
        break;
    }
    case 'd': {
        Source source(in["source"]);
        const json &d = in["dest"], &s = in["src"];
        // The last error is part of the recorded result, so it must start from 0 and be read right
        // after the call.
        SetLastError(0);
        results["TransparentBlt_return"] = TransparentBlt(dc, d[0], d[1], d[2], d[3], source.Dc(), s[0], s[1], s[2],
                                                          s[3], ColorFromHex(in["transparent_colour"]));
        results["GetLastError"] = GetLastError();
        break;
    }
    case 'e': {
        Source source(in["source"]);
        const json &d = in["dest_xy"], &size = in["size"], &s = in["src_xy"];
        results["BitBlt_return"] = BitBlt(dc, d[0], d[1], size[0], size[1], source.Dc(), s[0], s[1], Rop(in["rop"]));
        break;
    }
    default: ADD_FAILURE() << "no replay for case " << name;
    }
    return results;
}

// The differing pixels, "(x,y) 0xRRGGBB, expected 0xRRGGBB", at most 12.
std::string Differences(const json& c, const Canvas& canvas) {
    // Answers an empty string when all pixels match. Alpha is not judged here; the test checks it
    // separately on the raw values.
    const json& pixels = c["pixels"];
    std::ostringstream out;
    int shown = 0, total = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            std::string key(1, pixels["rows"][y].get<std::string>()[x]);
            DWORD want = Hex(pixels["legend"][key]), got = canvas.Pixel(x, y);
            if (want == got) continue;
            ++total;
            // Every difference is counted but only the first 12 are printed. The switch back to
            // decimal keeps the next coordinates readable.
            if (shown++ < 12)
                out << " (" << x << "," << y << ") 0x" << std::hex << got << " not 0x" << want << std::dec;
        }
    if (total) out << " [" << total << " pixels differ]";
    return out.str();
}

} // namespace

TEST(GdiPixels, EveryRecordedCaseDrawsTheRecordedPixels) {
    gdi_test::NoLeaks noLeaks;
    int replayed = 0;
    for (const json& c : Pixels()["cases"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        const json& canvasSpec = c["pixels"]["canvas"];
        // A new canvas for each case, so no pixels or DC settings carry over.
        Canvas canvas(canvasSpec["w"], canvasSpec["h"]);
        canvas.FillPixels(Hex(canvasSpec["background"]));
        json results = Draw(c, canvas);
        EXPECT_EQ(results, c["results"]) << c["name"];
        EXPECT_EQ(Differences(c, canvas), "") << c["name"];
        // One flag for the whole canvas, as recorded: a raw pixel of 0x80112233 gives 0x80 after
        // the shift and sets it.
        bool alpha = false;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x) alpha |= (canvas.At(x, y) >> 24) != 0;
        EXPECT_EQ(alpha, c["pixels"]["alpha_byte_nonzero_anywhere"].get<bool>()) << c["name"];
        ++replayed;
    }
    EXPECT_EQ(replayed, static_cast<int>(Pixels()["cases"].size()));
    // With an empty or cut-down recording the loop would pass without checking much; this lower
    // bound catches that.
    EXPECT_GT(replayed, 40);
}
