// A row restored from a record whose font fields lie at the ends of their
// range, as a damaged or hostile settings stream carries them: it restores,
// paints, and its paint stays inside the row's rectangle, whatever font the
// record makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "module/row/row_fixture.h"
#include "support/stream_stub.h"

namespace {

// A stream that hands out one record.
class RecordStream : public qtp::test::StreamStub {
public:
    // Takes a byte-for-byte copy of the record, padding included, so the stream does not depend on
    // the caller's settings afterwards.
    explicit RecordStream(const RowSettings& settings)
        : bytes_(reinterpret_cast<const BYTE*>(&settings),
                 reinterpret_cast<const BYTE*>(&settings) + sizeof(settings)) {}

    // Serves the bytes in order from position_. A request for more than is left gets a short count
    // and still S_OK; once the record is used up, further reads deliver 0 bytes, so a reader
    // learns of the end from the count alone.
    STDMETHODIMP Read(void* buffer, ULONG size, ULONG* read) override {
        const ULONG count = std::min<ULONG>(size, static_cast<ULONG>(bytes_.size() - position_));
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        if (read) *read = count;
        return S_OK;
    }
    STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }

private:
    std::vector<BYTE> bytes_;
    size_t position_ = 0;
};

TEST(RestoredFont, ExtremeFieldsPaintInsideTheRow) {
    constexpr LONG kMin = std::numeric_limits<LONG>::min(), kMax = std::numeric_limits<LONG>::max();
    struct Case {
        const char* name;
        LONG height, width, weight, escapement;
    };
    const Case cases[] = {
        {"width INT_MIN", -12, kMin, FW_BOLD, 0},      {"width INT_MAX", -12, kMax, FW_BOLD, 0},
        {"height INT_MIN", kMin, 0, FW_BOLD, 0},       {"height INT_MAX", kMax, 0, FW_BOLD, 0},
        {"weight INT_MIN", -12, 0, kMin, 0},           {"weight INT_MAX", -12, 0, kMax, 0},
        {"escapement INT_MIN", -12, 0, FW_BOLD, kMin}, {"all at once", kMin, kMin, kMax, kMax},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RowSettings settings;
        // Zeroing first gives a defined value to the bytes the stream will copy, padding too, and
        // leaves the record's handles null.
        std::memset(&settings, 0, sizeof(settings));
        settings.NormalTextColor = rowtest::kNormalText;
        settings.SelectedTextColor = rowtest::kSelectedText;
        settings.HighlightColor = rowtest::kHighlight;
        settings.BorderColor = rowtest::kBorder;
        settings.PaddingLeft = rowtest::kPadding;
        settings.LogFont = rowtest::LabelFont();
        settings.LogFont.lfHeight = k.height;
        settings.LogFont.lfWidth = k.width;
        settings.LogFont.lfWeight = k.weight;
        // One value goes into both angle fields, so the baseline and the characters turn together.
        settings.LogFont.lfEscapement = k.escapement;
        settings.LogFont.lfOrientation = k.escapement;
        RecordStream stream(settings);
        rowtest::RowObject restored;
        // ASSERT leaves the whole test, so a case that does not load also stops the cases after
        // it.
        ASSERT_EQ(restored.row->Load(&stream), S_OK);
        // The record's Font is null, so a Load that copied it without making a font would stop
        // here.
        ASSERT_NE(restored.row->Settings.Font, nullptr);

        // The six paints share one canvas, which is inspected once after the last of them.
        std::unique_ptr<Canvas> screen = rowtest::HostScreen();
        for (IndicatorState glyph : {IndicatorPlayPause, IndicatorNext, IndicatorPrevious}) {
            restored.Paint(*screen, true, glyph);
            restored.Paint(*screen, false, glyph);
        }
        const RECT& row = rowtest::kRow;
        // The canvas starts out in the host's background colour, so another colour outside the row
        // means a paint spilled over. The bottom is exclusive: y 39 and y 60 are counted, y 40 and
        // y 59 are not.
        int outside = 0;
        for (int y = 0; y < screen->Height(); ++y)
            for (int x = 0; x < screen->Width(); ++x)
                if ((y < row.top || y >= row.bottom) && screen->Colour(x, y) != rowtest::kHostBackground) ++outside;
        EXPECT_EQ(outside, 0) << "pixels changed outside the row";
    }
}

} // namespace
