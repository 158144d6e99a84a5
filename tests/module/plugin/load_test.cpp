// Restoring a row from its 532-byte record: the settings come back byte for
// byte, the row makes a font and an icon of its own, the handles that the
// record carries are never used, and names never run past their fields.
#include <gtest/gtest.h>

#include "support/wtext.h"

#include "support/gdi_count.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "plugin/player_row_plugin.h"
#include "server/module_state.h"
#include "support/stream_stub.h"

namespace {

// Feeds a row records through a real memory stream or a stub that can cut a read short or fail it,
// then inspects the Settings and the GDI objects behind them. A record is the RowSettings
// structure byte for byte, including two handle slots that mean nothing to the row that loads it.
// Comparisons therefore blank those slots, and the font and icon are checked as live objects
// instead. The fixture notes the GDI object count before a test and expects the same count after
// it, so a test must release its rows and delete its own objects before it ends.
constexpr size_t kRecordSize = sizeof(RowSettings);
// Where the font handle lies within a record; with the icon's offset below, it lets tests blank or
// overwrite the slots.
constexpr size_t kFontSlot = offsetof(RowSettings, Font);
constexpr size_t kIconSlot = offsetof(RowSettings, IconBitmap);

// Copies the structure as it lies in memory, which is also the form of a saved record.
std::vector<BYTE> Bytes(const RowSettings& settings) {
    const BYTE* first = reinterpret_cast<const BYTE*>(&settings);
    return std::vector<BYTE>(first, first + sizeof(settings));
}

// The record without its two handle slots, which only the saving row reads.
std::vector<BYTE> WithoutHandles(std::vector<BYTE> record) {
    // Clears the four bytes of a handle in each slot, so that records differing only in their
    // handles compare equal.
    std::fill_n(record.begin() + kFontSlot, 4, BYTE{0});
    std::fill_n(record.begin() + kIconSlot, 4, BYTE{0});
    return record;
}

void Fill(WCHAR* field, const WCHAR* text) {
    // The terminator is not copied, so the field must already be zero behind the text, as it is in
    // a new row and after the memset in Configured. The text must be shorter than the field.
    for (size_t i = 0; text[i] != 0; ++i) field[i] = text[i];
}

// A stream over a byte vector that reads at most `limit` bytes a call and
// answers `answer`; it counts what it was asked.
class RecordStream : public qtp::test::StreamStub {
public:
    // By default the limit is the largest ULONG, so the size of the vector alone bounds a read. A
    // lower limit gives a part record, and the answer is returned whatever the number of bytes
    // read.
    explicit RecordStream(std::vector<BYTE> bytes, ULONG limit = 0xFFFFFFFF, HRESULT answer = S_OK)
        : bytes_(std::move(bytes)), limit_(limit), answer_(answer) {}

    STDMETHODIMP Read(void* buffer, ULONG size, ULONG* read) override {
        // Adds up the sizes requested over all calls, so a second request after an empty read
        // would show.
        asked += size;
        // The count is capped by what is left, so the position cannot pass the end and the
        // subtraction cannot wrap. Asked for 532 bytes with a limit of 100, the stream gives 100.
        ULONG count = std::min<ULONG>({size, limit_, static_cast<ULONG>(bytes_.size() - position_)});
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (count != 0) std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        if (read) *read = count;
        return answer_;
    }
    STDMETHODIMP Write(const void* data, ULONG size, ULONG* written) override {
        const BYTE* first = static_cast<const BYTE*>(data);
        bytes_.insert(bytes_.end(), first, first + size);
        if (written) *written = size;
        return S_OK;
    }
    ULONG asked = 0;
    size_t Position() const { return position_; }

private:
    std::vector<BYTE> bytes_;
    size_t position_ = 0;
    ULONG limit_;
    HRESULT answer_;
};

// Settings with every field set, as a configured row has them.
RowSettings Configured() {
    RowSettings s;
    // Zeroes padding bytes and the ends of the names as well as the fields, so byte comparisons
    // are repeatable and Fill's texts are terminated. Both handles stay null.
    std::memset(&s, 0, sizeof(s));
    s.NormalTextColor = RGB(0x11, 0x22, 0x33);
    s.SelectedTextColor = RGB(0x44, 0x55, 0x66);
    s.BackgroundTextColor = RGB(0x77, 0x88, 0x99);
    s.LogFont.lfHeight = -13;
    s.LogFont.lfWeight = FW_BOLD;
    s.LogFont.lfItalic = 1;
    s.LogFont.lfCharSet = DEFAULT_CHARSET;
    Fill(s.LogFont.lfFaceName, TEXT("DejaVu Sans"));
    s.BorderColor = RGB(0xAA, 0xBB, 0xCC);
    s.HighlightColor = RGB(0xDD, 0xEE, 0xFF);
    s.BorderWidth = 2;
    s.PaddingLeft = 5;
    s.PaddingTop = 3;
    Fill(s.NormalTextColorName, TEXT("HomeText"));
    Fill(s.SelectedTextColorName, TEXT("HomeSelectedText"));
    Fill(s.BackgroundTextColorName, TEXT("HomeBackground"));
    Fill(s.BorderColorName, TEXT("HomeBorder"));
    return s;
}

// Releases the row when the test leaves, on every path.
struct Held {
    PlayerRowPlugin* row;
    // A failed ASSERT returns from the test at once, and this Release still runs then, so TearDown
    // does not report a leak as well.
    ~Held() { row->Release(); }
};

class LoadTest : public testing::Test {
protected:
    void SetUp() override {
        // The icon comes from the resources linked into this program.
        savedInstance_ = moduleInstance;
        moduleInstance = GetModuleHandleW(nullptr);
        // The starting count is taken before a test makes its rows, and TearDown compares against
        // it.
        objects_ = GdiObjectCount();
    }
    void TearDown() override {
        moduleInstance = savedInstance_;
        EXPECT_EQ(GdiObjectCount(), objects_) << "GDI objects leaked";
    }

    // A row whose font and icon a first Load made.
    PlayerRowPlugin* LoadedRow(const RowSettings& settings) {
        // The row is returned with its single reference, which the caller must release.
        PlayerRowPlugin* row = new PlayerRowPlugin;
        RecordStream stream(Bytes(settings));
        EXPECT_EQ(row->Load(&stream), S_OK);
        return row;
    }

    DWORD objects_ = 0;

private:
    HINSTANCE savedInstance_ = NULL;
};

TEST_F(LoadTest, SaveThenLoadKeepsEveryFieldAndMakesTheRowsOwnFontAndIcon) {
    PlayerRowPlugin* saver = LoadedRow(Configured());
    Held heldSaver{saver};
    IStream* stream = nullptr;
    // TRUE makes the stream free its memory when it is released.
    ASSERT_EQ(CreateStreamOnHGlobal(NULL, TRUE, &stream), S_OK);
    ASSERT_EQ(saver->Save(stream, TRUE), S_OK);
    LARGE_INTEGER start;
    start.QuadPart = 0;
    // Save leaves the position behind the record, so without this rewind Load would find nothing
    // to read.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);

    PlayerRowPlugin* restored = new PlayerRowPlugin;
    Held heldRestored{restored};
    // The handle and the indicator lie outside Settings and so outside the record. They are set
    // here to show that Load leaves them alone.
    restored->RowHandle = 0x1234;
    restored->Indicator = IndicatorNext;
    EXPECT_EQ(restored->Load(stream), S_OK);
    ULARGE_INTEGER position;
    // Moving by zero from the current position changes nothing and reports where Load stopped.
    stream->Seek(start, STREAM_SEEK_CUR, &position);
    EXPECT_EQ(position.QuadPart, kRecordSize) << "the position is left behind the record";
    stream->Release();

    EXPECT_EQ(WithoutHandles(Bytes(restored->Settings)), WithoutHandles(Bytes(saver->Settings)));
    EXPECT_EQ(restored->RowHandle.load(), 0x1234u);
    EXPECT_EQ(restored->Indicator.load(), IndicatorNext);

    const RowSettings& s = restored->Settings;
    // Both rows delete the objects they hold when destroyed, so sharing a handle would delete the
    // same object twice.
    EXPECT_NE(s.Font, saver->Settings.Font);
    EXPECT_NE(s.IconBitmap, saver->Settings.IconBitmap);
    EXPECT_EQ(GetObjectType(s.Font), static_cast<DWORD>(OBJ_FONT));
    LOGFONTW made = {};
    // Reads back the description of the font that was really made, since the LogFont in Settings
    // would look right even if no font had been created from it.
    ASSERT_EQ(GetObjectW(s.Font, sizeof(made), &made), static_cast<int>(sizeof(made)));
    EXPECT_EQ(made.lfHeight, -13);
    EXPECT_EQ(made.lfWeight, FW_BOLD);
    EXPECT_EQ(WText(made.lfFaceName), TEXT("DejaVu Sans"));
    BITMAP icon = {};
    ASSERT_EQ(GetObjectType(s.IconBitmap), static_cast<DWORD>(OBJ_BITMAP));
    GetObjectW(s.IconBitmap, sizeof(icon), &icon);
    EXPECT_EQ(icon.bmWidth, 16);
    EXPECT_EQ(icon.bmHeight, 16);
}

TEST_F(LoadTest, EachLoadReplacesTheFontAndTheIcon) {
    PlayerRowPlugin* row = LoadedRow(Configured());
    const HFONT firstFont = row->Settings.Font;
    const HBITMAP firstIcon = row->Settings.IconBitmap;
    if (GdiObjectsCounted()) {
        // Two objects stand for the row's font and its icon bitmap.
        EXPECT_EQ(GdiObjectCount(), objects_ + 2);
    }

    RecordStream again(Bytes(Configured()));
    EXPECT_EQ(row->Load(&again), S_OK);
    if (GdiObjectsCounted()) {
        EXPECT_EQ(GdiObjectCount(), objects_ + 2) << "one font and one bitmap";
    }
    // GetObjectType answers zero for a handle that no longer names an object.
    EXPECT_EQ(GetObjectType(firstFont), 0u) << "the first font is deleted";
    EXPECT_EQ(GetObjectType(firstIcon), 0u) << "the first icon is deleted";
    EXPECT_EQ(GetObjectType(row->Settings.Font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GetObjectType(row->Settings.IconBitmap), static_cast<DWORD>(OBJ_BITMAP));
    // Released here because TearDown checks the object count right after the test body.
    row->Release();
}

TEST_F(LoadTest, AnEmptyStreamKeepsTheSettingsAndRemakesFontAndIcon) {
    PlayerRowPlugin* row = new PlayerRowPlugin;
    RowSettings& s = row->Settings;
    s.PaddingLeft = 9;
    s.LogFont.lfHeight = -20;
    Fill(s.LogFont.lfFaceName, TEXT("DejaVu Sans"));
    const std::vector<BYTE> before = Bytes(s);

    RecordStream empty({});
    EXPECT_EQ(row->Load(&empty), S_OK);
    // One request for a full record is expected, even though the stream gives nothing. An empty
    // stream is a success, unlike a record that is cut short.
    EXPECT_EQ(empty.asked, kRecordSize);
    EXPECT_EQ(WithoutHandles(Bytes(s)), WithoutHandles(before));
    ASSERT_EQ(GetObjectType(s.Font), static_cast<DWORD>(OBJ_FONT));
    LOGFONTW made = {};
    GetObjectW(s.Font, sizeof(made), &made);
    // The font comes from the description the row held before the call, since the stream supplied
    // none.
    EXPECT_EQ(made.lfHeight, -20);
    EXPECT_EQ(GetObjectType(s.IconBitmap), static_cast<DWORD>(OBJ_BITMAP));
    row->Release();
}

TEST_F(LoadTest, NamesWithoutTerminatorEndAtTheirFieldsLastUnit) {
    RowSettings record = Configured();
    WCHAR* names[] = {record.NormalTextColorName, record.SelectedTextColorName, record.BackgroundTextColorName,
                      record.BorderColorName};
    // Fills the names to their last unit with the alphabet over and over, so unit 0 and unit 26
    // are both A and no terminator is left. A shifted copy would not match.
    for (WCHAR* name : names)
        for (int i = 0; i < ROW_COLOR_NAME_UNITS; ++i) name[i] = TEXT('A') + i % 26;
    for (int i = 0; i < LF_FACESIZE; ++i) record.LogFont.lfFaceName[i] = TEXT('B');

    PlayerRowPlugin* row = LoadedRow(record);
    const RowSettings& s = row->Settings;
    const WCHAR* loaded[] = {s.NormalTextColorName, s.SelectedTextColorName, s.BackgroundTextColorName,
                             s.BorderColorName};
    for (const WCHAR* name : loaded) {
        EXPECT_EQ(name[ROW_COLOR_NAME_UNITS - 1], 0);
        // The four names were filled alike, so the first serves as the expected text for each of
        // them.
        EXPECT_EQ(std::memcmp(name, names[0], (ROW_COLOR_NAME_UNITS - 1) * sizeof(WCHAR)), 0)
            << "the units before the last are kept";
    }
    EXPECT_EQ(s.LogFont.lfFaceName[LF_FACESIZE - 1], 0);
    // Of the 32 letters B, 31 remain, because the last unit becomes the terminator.
    EXPECT_EQ(WText(s.LogFont.lfFaceName), WText(LF_FACESIZE - 1, TEXT('B')));
    EXPECT_EQ(GetObjectType(s.Font), static_cast<DWORD>(OBJ_FONT));
    row->Release();
}

TEST_F(LoadTest, HandlesInTheRecordAreNeverUsed) {
    // The slots hold the handles of live objects of this program: a Load
    // that deleted or kept them would be seen.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    // A pen and a brush are used because the row makes neither kind, so their object types tell
    // them from the row's own font and bitmap.
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    std::vector<BYTE> record = Bytes(Configured());
    std::memcpy(&record[kFontSlot], &pen, 4);
    std::memcpy(&record[kIconSlot], &brush, 4);
    // Counted after the pen and the brush were made, so the two objects added later are the row's.
    const DWORD withTheirs = GdiObjectCount();

    PlayerRowPlugin* row = new PlayerRowPlugin;
    RecordStream first(record);
    EXPECT_EQ(row->Load(&first), S_OK);
    RecordStream second(record);
    // The second Load replaces what the row holds. Had the first kept the record's handles, the
    // pen and the brush would be deleted at this point.
    EXPECT_EQ(row->Load(&second), S_OK);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_NE(HGDIOBJ(row->Settings.Font), HGDIOBJ(pen));
    EXPECT_NE(HGDIOBJ(row->Settings.IconBitmap), HGDIOBJ(brush));
    if (GdiObjectsCounted()) {
        EXPECT_EQ(GdiObjectCount(), withTheirs + 2);
    }
    row->Release();

    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN)) << "destroying the row kept away from them too";
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    // They belong to the test and must go before TearDown compares the count with the one taken
    // before they existed.
    DeleteObject(pen);
    DeleteObject(brush);
}

// A part record or a failed read is reported and leaves the settings as
// they were, but the row still gets a font and an icon made from them, on
// a fresh row as on one that had loaded before.
TEST_F(LoadTest, APartRecordOrAFailedReadKeepsTheSettingsAndStillMakesFontAndIcon) {
    // A short read counts as a failure even when the stream answers S_OK or S_FALSE, down to 531
    // bytes, one short of a record. When the stream itself fails, its own code comes back, as
    // STG_E_ACCESSDENIED does in the last case.
    const struct {
        const char* name;
        ULONG limit;
        HRESULT answer;
        HRESULT expected;
    } cases[] = {
        {"record cut short", 100, S_OK, STG_E_READFAULT},
        {"record cut short, S_FALSE", 531, S_FALSE, STG_E_READFAULT},
        {"read fails after part of it", 200, STG_E_READFAULT, STG_E_READFAULT},
        {"read fails at once", 0, STG_E_ACCESSDENIED, STG_E_ACCESSDENIED},
    };
    for (const auto& c : cases) {
        for (bool loadedBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (loadedBefore ? ", loaded before" : ", fresh row"));
            PlayerRowPlugin* row = loadedBefore ? LoadedRow(Configured()) : new PlayerRowPlugin;
            // A new row's font description is all zeros, so it is given the configured one, and
            // the height of -13 can be checked for both kinds of row.
            if (!loadedBefore) row->Settings.LogFont = Configured().LogFont;
            const std::vector<BYTE> before = Bytes(row->Settings);
            const HFONT oldFont = row->Settings.Font;
            const HBITMAP oldIcon = row->Settings.IconBitmap;
            // The record in the stream must differ from what a loaded row already holds, or bytes
            // copied from a part read would go unnoticed.
            RowSettings other = Configured();
            other.PaddingLeft = 77;
            other.NormalTextColor = RGB(9, 9, 9);
            RecordStream stream(Bytes(other), c.limit, c.answer);
            EXPECT_EQ(row->Load(&stream), c.expected);

            const RowSettings& s = row->Settings;
            EXPECT_EQ(WithoutHandles(Bytes(s)), WithoutHandles(before)) << "the settings stay";
            ASSERT_EQ(GetObjectType(s.Font), static_cast<DWORD>(OBJ_FONT));
            LOGFONTW made = {};
            GetObjectW(s.Font, sizeof(made), &made);
            EXPECT_EQ(made.lfHeight, -13) << "made from the kept description";
            EXPECT_EQ(GetObjectType(s.IconBitmap), static_cast<DWORD>(OBJ_BITMAP));
            // A fresh row had no earlier font or icon, so there are no old handles to check.
            if (loadedBefore) {
                EXPECT_EQ(GetObjectType(oldFont), 0u) << "the earlier font is deleted";
                EXPECT_EQ(GetObjectType(oldIcon), 0u) << "the earlier icon is deleted";
            }
            if (GdiObjectsCounted()) {
                // The count is two for both kinds of row, because an earlier pair is deleted when
                // the new one is made.
                EXPECT_EQ(GdiObjectCount(), objects_ + 2);
            }
            row->Release();
        }
    }
}

TEST_F(LoadTest, ANullStreamIsRefused) {
    PlayerRowPlugin* row = new PlayerRowPlugin;
    EXPECT_EQ(row->Load(nullptr), E_POINTER);
    // A null stream is turned away before anything is made, whereas a failed read still gives the
    // row a font and an icon.
    EXPECT_EQ(row->Settings.Font, nullptr);
    EXPECT_EQ(row->Settings.IconBitmap, nullptr);
    row->Release();
}

} // namespace
