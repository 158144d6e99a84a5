// Lines, polygons, rectangles and pixels.
#include "gdi/objects.h"
#include "gdi/raster.h"
#include "gdi/span_memo.h"

using namespace ce::gdi;

namespace {

// Paints each span it is given.
struct Painter {
    const Surface& s;
    SolidOp op;
    void operator()(int y, int x0, int x1) const {
        Pixel* row = s.Row(y) + x0;
        if (x1 - x0 == 1)
            *row = op.Apply(*row); // the steps of a steep line
        else
            SolidRow(row, x1 - x0, op);
    }
};

void Paint(const Painter& paint, const std::vector<Span>& spans) {
    for (const Span& span : spans) paint(span.y, span.x0, span.x1);
}

// What the kept spans of a figure are of.
enum Figure { kOpenStroke, kClosedStroke, kAlternateFill, kWindingFill };

// Paints the spans that make(SpanSink) gives for the figure through its
// points: those kept from an earlier paint of the same figure when it has
// few points.
template <class Make>
void PaintFigure(Figure what, const Rect& clip, const POINT* points, int count, Make make, const Painter& paint) {
    if (!FigureKey::Fits(count)) {
        make(paint);
        return;
    }
    FigureKey key(what, clip);
    key.Add(points, count);
    WithSpans(key, make, [&](const std::vector<Span>& spans) { Paint(paint, spans); });
}

SolidOp PenOp(const Dc& dc) { return SolidOpFor(dc.rop2, dc.DevicePixel(dc.pen->log.lopnColor)); }
SolidOp BrushOp(const Dc& dc) { return SolidOpFor(dc.rop2, dc.DevicePixel(dc.brush->log.lbColor)); }

// The pen along the points; a closed figure also joins the last to the first.
void Stroke(const Dc& dc, const POINT* points, int count, bool closed) {
    if (!dc.pen->Draws()) return;
    const Rect clip = dc.ClipBox();
    const SolidOp op = PenOp(dc);
    if (dc.pen->Width() > 1) {
        Scratch<Span, kStrokeSpans> scratch;
        std::vector<Span>& spans = *scratch;
        WideLineSpans(points, count, closed, dc.pen->Width(), clip, spans);
        Paint(Painter{dc.Target(), op}, spans);
        return;
    }
    // One-pixel segments are drawn one by one, each without its end point.
    const int segments = closed ? count : count - 1;
    auto make = [&](SpanSink out) {
        for (int i = 0; i < segments; ++i) LineSpans(points[i], points[(i + 1) % count], clip, out);
    };
    PaintFigure(closed ? kClosedStroke : kOpenStroke, clip, points, count, make, Painter{dc.Target(), op});
}

void FillPolygon(const Dc& dc, const POINT* points, int count) {
    if (!dc.brush->Draws()) return;
    const Rect clip = dc.ClipBox();
    auto make = [&](SpanSink out) { PolygonSpans(points, count, dc.polyFillMode, clip, out); };
    PaintFigure(dc.polyFillMode == WINDING ? kWindingFill : kAlternateFill, clip, points, count, make,
                Painter{dc.Target(), BrushOp(dc)});
}

void FillWith(const Dc& dc, Rect r, SolidOp op) {
    r = r.Intersect(dc.ClipBox());
    if (!r.Empty()) SolidRect(op.andMask == 0 ? dc.TargetOverwriting(r) : dc.Target(), r, op);
}

const Brush* BrushOrFail(HBRUSH brush) {
    const Brush* b = Find<Brush>(brush.value, Kind::Brush);
    if (!b) SetLastError(ERROR_INVALID_HANDLE);
    return b;
}

// Polygon (closed: filled with the brush, then outlined) and Polyline (open:
// only the pen).
BOOL DrawFigure(HDC hdc, const POINT* points, int count, bool closed) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    if (!dc) return FALSE;
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (closed) FillPolygon(*dc, points, count);
    Stroke(*dc, points, count, closed);
    return TRUE;
}

} // namespace

int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    const Brush* b = BrushOrFail(brush);
    if (!dc || !b || !rect) return 0;
    // An inverted rectangle fills nothing.
    if (b->Draws()) FillWith(*dc, Rect::From(*rect), SolidOp::Copy(dc->DevicePixel(b->log.lbColor)));
    return 1;
}

int WINAPI FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    const Brush* b = BrushOrFail(brush);
    if (!dc || !b || !rect) return 0;
    const Rect r = Rect::From(*rect);
    if (r.Empty() || !b->Draws()) return 1;
    const SolidOp op = SolidOp::Copy(dc->DevicePixel(b->log.lbColor));
    FillWith(*dc, {r.left, r.top, r.right, r.top + 1}, op);
    if (r.Height() > 1) FillWith(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, op);
    FillWith(*dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, op);
    if (r.Width() > 1) FillWith(*dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, op);
    return 1;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    if (!dc) return FALSE;
    const Rect r = Rect{left, top, right, bottom}.Normalized();
    if (r.Empty()) return TRUE;
    // Right and bottom edges are outside; without a pen the fill covers
    // what the frame would have, less the right column and bottom row.
    if (!dc->pen->Draws()) {
        if (dc->brush->Draws()) FillWith(*dc, {r.left, r.top, r.right - 1, r.bottom - 1}, BrushOp(*dc));
        return TRUE;
    }
    if (dc->brush->Draws()) FillWith(*dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, BrushOp(*dc));
    int inset = (dc->pen->Style() == PS_INSIDEFRAME && dc->pen->Width() > 1) ? dc->pen->Width() / 2 : 0;
    const POINT corners[4] = {{r.left + inset, r.top + inset},
                              {r.right - 1 - inset, r.top + inset},
                              {r.right - 1 - inset, r.bottom - 1 - inset},
                              {r.left + inset, r.bottom - 1 - inset}};
    Stroke(*dc, corners, 4, true);
    return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* points, int count) { return DrawFigure(hdc, points, count, true); }

BOOL WINAPI Polyline(HDC hdc, const POINT* points, int count) { return DrawFigure(hdc, points, count, false); }

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    auto lock = Guard();
    Dc* dc = DcOrFail(hdc);
    if (!dc) return FALSE;
    const POINT points[2] = {dc->position, {x, y}};
    Stroke(*dc, points, 2, false);
    dc->position = {x, y};
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    if (!dc || !dc->ClipBox().Contains(x, y)) return CLR_INVALID;
    Pixel p = dc->DevicePixel(colour);
    *dc->Target().At(x, y) = p;
    return ColorFromPixel(p);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    auto lock = Guard();
    const Dc* dc = DcOrFail(hdc);
    if (!dc || !dc->ClipBox().Contains(x, y)) return CLR_INVALID;
    return ColorFromPixel(*dc->Target().At(x, y));
}
