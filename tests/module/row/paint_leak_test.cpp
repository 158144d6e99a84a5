// Painting keeps nothing: after ten thousand paints, selected and not, with
// every glyph, as many GDI objects and device contexts live as before.
#include <gtest/gtest.h>

#include "module/row/row_fixture.h"
#include "support/gdi_count.h"

namespace {

using namespace rowtest;

TEST(PaintLeaks, TenThousandPaintsLeaveNoObject) {
    RowObject object;
    std::unique_ptr<Canvas> screen = HostScreen();
    const DWORD objects = GdiObjectCount();
    const DWORD dcs = GdiDcCount();
    const IndicatorState indicators[] = {IndicatorNone, IndicatorPlayPause, IndicatorNext, IndicatorPrevious};
    for (int i = 0; i < 10000; ++i) {
        object.Paint(*screen, i % 2 == 0, indicators[(i / 2) % 4]);
    }
    EXPECT_EQ(GdiObjectCount(), objects);
    EXPECT_EQ(GdiDcCount(), dcs);
}

} // namespace
