// The persistence face: the class identifier, the size and the 532-byte
// record that Save writes, byte by byte.
#include <gtest/gtest.h>

#include "contract/class_id.h"
#include "plugin/player_row_plugin.h"
#include "support/stream_stub.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives a row through its IPersistStream face and checks what it reports and writes. Most of the
// work is one comparison: a row's settings are filled, saved to a real memory stream, read back
// and matched against a hand-written table of offsets and bytes. A scripted stream stands in where
// Save has to meet a failing or short write. Each test gets a fresh row holding a single
// reference, and TearDown gives that up and expects the count to reach zero, so a call that kept a
// reference to the row fails the test.
class RowPersistenceTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(persistence->Release(), 0u); }

    // What a real memory stream holds after Save, read back from its start,
    // and where Save left its position.
    std::vector<unsigned char> SaveToMemory(ULONGLONG& position) {
        IStream* stream = nullptr;
        // TRUE hands the memory block to the stream, so the Release at the end frees it too.
        EXPECT_EQ(CreateStreamOnHGlobal(NULL, TRUE, &stream), S_OK);
        if (!stream) return {};
        EXPECT_EQ(persistence->Save(stream, TRUE), S_OK);
        LARGE_INTEGER move;
        move.QuadPart = 0;
        ULARGE_INTEGER at;
        // A move of zero from the current position reads where Save stopped. It has to come before
        // the rewind below, which loses that position.
        stream->Seek(move, STREAM_SEEK_CUR, &at);
        position = at.QuadPart;
        stream->Seek(move, STREAM_SEEK_SET, nullptr);
        // The buffer is larger than the record, so a Save that writes too much shows up as a
        // longer result instead of being cut off at 532.
        std::vector<unsigned char> bytes(1024, 0xAA);
        ULONG read = 0;
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        bytes.resize(read);
        stream->Release();
        return bytes;
    }

    PlayerRowPlugin* row = new PlayerRowPlugin;
    // The same object seen through its interface, with no reference added: one Release through
    // either pointer is the last.
    IPersistStream* persistence = row;
};

TEST_F(RowPersistenceTest, ReportsTheModulesClassAndTheRecordSize) {
    CLSID clsid;
    // Junk in the output first, so that a call which returns S_OK without writing cannot pass.
    std::memset(&clsid, 0xAA, sizeof clsid);
    EXPECT_EQ(persistence->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_PlayerRowPlugin));
    ULARGE_INTEGER size;
    // All ones in both halves, so the zero expected in HighPart must have been written by the
    // call.
    size.QuadPart = ~0ull;
    EXPECT_EQ(persistence->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.u.LowPart, 532u);
    EXPECT_EQ(size.u.HighPart, 0u);
}

TEST_F(RowPersistenceTest, NewRowSavesZeroBytesAndStaysDirty) {
    ULONGLONG position = 0;
    std::vector<unsigned char> record = SaveToMemory(position);
    EXPECT_EQ(record, std::vector<unsigned char>(532, 0));
    EXPECT_EQ(position, 532u) << "the position is left behind the record";
    // S_OK from IsDirty means dirty. Save was called with TRUE, which asks for the flag to be
    // cleared, and the row still reports itself changed.
    EXPECT_EQ(persistence->IsDirty(), S_OK);
}

// One field of the record as the stream holds it, written out here by hand:
// little-endian words, one-byte font flags, UTF-16 names in fixed fields.
struct Field {
    const char* name;
    size_t at;
    std::vector<unsigned char> bytes;
};

// Low byte first: 0x00332211 becomes 11 22 33 00. Negative settings are passed as their two's
// complement, so -13 is written as 0xFFFFFFF3.
std::vector<unsigned char> Word(uint32_t value) {
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// `text` in a field of `units` UTF-16 units, the rest zero.
std::vector<unsigned char> Text(const std::string& text, size_t units) {
    // Only the low byte of each unit is set, so this suits ASCII text: "AB" gives 41 00 42 00 and
    // then zeros. A text longer than the field makes at() throw.
    std::vector<unsigned char> bytes(2 * units, 0);
    for (size_t i = 0; i < text.size(); ++i) bytes.at(2 * i) = static_cast<unsigned char>(text[i]);
    return bytes;
}

// Writes text.size() + 1 units without knowing the size of the field, so the caller must leave
// room for the terminator.
void Copy(WCHAR* field, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) field[i] = static_cast<WCHAR>(text[i]);
    field[text.size()] = 0;
}

// A handle travels as the 32-bit word it is; its value means nothing to a
// reader.
std::vector<unsigned char> HandleBytes(HGDIOBJ handle) {
    // A wider handle would move every field behind Font, so the build stops here instead of the
    // offsets failing one by one.
    static_assert(sizeof handle == 4, "handles are 32-bit words");
    std::vector<unsigned char> bytes(4);
    std::memcpy(bytes.data(), &handle, 4);
    return bytes;
}

TEST_F(RowPersistenceTest, RecordLaysOutEveryFieldAtItsFixedOffset) {
    // One unit short of their fields of 32 and 50, so just the terminator remains and an overrun
    // or early cut would show.
    const std::string longestFace(31, 'F'), longestName(49, 'B');
    RowSettings& s = row->Settings;
    s.NormalTextColor = RGB(0x11, 0x22, 0x33);
    s.SelectedTextColor = RGB(0x44, 0x55, 0x66);
    s.BackgroundTextColor = RGB(0x77, 0x88, 0x99);
    s.LogFont.lfHeight = -13;
    s.LogFont.lfWidth = 0x0605;
    s.LogFont.lfEscapement = 900;
    s.LogFont.lfOrientation = -900;
    s.LogFont.lfWeight = 700;
    // The eight one-byte members get different values, so that two swapped bytes cannot go
    // unnoticed.
    s.LogFont.lfItalic = 1;
    s.LogFont.lfUnderline = 2;
    s.LogFont.lfStrikeOut = 3;
    s.LogFont.lfCharSet = 0xEE;
    s.LogFont.lfOutPrecision = 5;
    s.LogFont.lfClipPrecision = 6;
    s.LogFont.lfQuality = 7;
    s.LogFont.lfPitchAndFamily = 0x22;
    Copy(s.LogFont.lfFaceName, longestFace);
    s.Font = CreateFontIndirectW(&s.LogFont);
    s.BorderColor = RGB(0xAA, 0xBB, 0xCC);
    s.HighlightColor = RGB(0xDD, 0xEE, 0x01);
    s.BorderWidth = -2;
    s.PaddingLeft = 0x01020304;
    s.PaddingTop = 9;
    Copy(s.NormalTextColorName, "COLOR_NORMAL");
    Copy(s.SelectedTextColorName, "COLOR_SELECTED");
    Copy(s.BackgroundTextColorName, "COLOR_BACKGROUND");
    Copy(s.BorderColorName, longestName);
    s.IconBitmap = CreateBitmap(16, 16, 1, 1, nullptr);
    // A null handle would be four zero bytes, the same as a field that was never filled.
    ASSERT_NE(s.Font, nullptr);
    ASSERT_NE(s.IconBitmap, nullptr);

    // Every byte of the record, in order.
    const Field fields[] = {
        {"NormalTextColor", 0, Word(0x00332211)},
        {"SelectedTextColor", 4, Word(0x00665544)},
        {"BackgroundTextColor", 8, Word(0x00998877)},
        {"lfHeight", 12, Word(0xFFFFFFF3)},
        {"lfWidth", 16, Word(0x0605)},
        {"lfEscapement", 20, Word(900)},
        {"lfOrientation", 24, Word(0xFFFFFC7C)},
        {"lfWeight", 28, Word(700)},
        {"lfItalic .. lfPitchAndFamily", 32, {1, 2, 3, 0xEE, 5, 6, 7, 0x22}},
        {"lfFaceName", 40, Text(longestFace, 32)},
        {"Font", 104, HandleBytes(s.Font)},
        {"BorderColor", 108, Word(0x00CCBBAA)},
        {"HighlightColor", 112, Word(0x0001EEDD)},
        {"BorderWidth", 116, Word(0xFFFFFFFE)},
        {"PaddingLeft", 120, Word(0x01020304)},
        {"PaddingTop", 124, Word(9)},
        {"NormalTextColorName", 128, Text("COLOR_NORMAL", 50)},
        {"SelectedTextColorName", 228, Text("COLOR_SELECTED", 50)},
        {"BackgroundTextColorName", 328, Text("COLOR_BACKGROUND", 50)},
        {"BorderColorName", 428, Text(longestName, 50)},
        {"IconBitmap", 528, HandleBytes(s.IconBitmap)},
    };

    ULONGLONG position = 0;
    std::vector<unsigned char> record = SaveToMemory(position);
    // Fatal on a mismatch, because the loop below takes iterators up to byte 532 of the record.
    ASSERT_EQ(record.size(), 532u);
    EXPECT_EQ(position, 532u);
    size_t next = 0;
    for (const Field& f : fields) {
        // Each entry must start where the one before it ended, for example lfFaceName at 40 with
        // 64 bytes leads to Font at 104. With the final check on 532, this proves that the table
        // has no gap or overlap.
        ASSERT_EQ(f.at, next) << f.name << ": the table leaves no byte out";
        std::vector<unsigned char> held(record.begin() + f.at, record.begin() + f.at + f.bytes.size());
        EXPECT_EQ(held, f.bytes) << f.name << " at " << f.at;
        next = f.at + f.bytes.size();
    }
    EXPECT_EQ(next, 532u);
}

// A stream whose Write answers as told and takes as many bytes as told.
class ScriptedStream : public qtp::test::StreamStub {
public:
    ScriptedStream(HRESULT answer, ULONG takes) : answer_(answer), takes_(takes) {}

    STDMETHODIMP Read(void*, ULONG, ULONG* read) override {
        if (read) *read = 0;
        return S_FALSE;
    }
    STDMETHODIMP Write(const void*, ULONG size, ULONG* written) override {
        // Overwritten by each call, so it holds the size of the last Write. A Save that wrote
        // field by field would leave 4 here, not 532.
        asked = size;
        if (written) *written = takes_;
        return answer_;
    }
    ULONG asked = 0;

private:
    HRESULT answer_;
    ULONG takes_;
};

TEST_F(RowPersistenceTest, SaveReportsAWriteThatFailsOrStopsShort) {
    // A failing answer must come back unchanged. The last case needs the count as well: the stream
    // says S_OK but took 531 of 532 bytes, and Save must turn that into STG_E_MEDIUMFULL.
    struct Case {
        const char* name;
        HRESULT writeAnswer;
        ULONG taken;
        HRESULT expected;
    } cases[] = {
        {"whole record", S_OK, 532, S_OK},
        {"stream refuses", STG_E_ACCESSDENIED, 0, STG_E_ACCESSDENIED},
        {"medium full", STG_E_MEDIUMFULL, 100, STG_E_MEDIUMFULL},
        {"short write reported as success", S_OK, 531, STG_E_MEDIUMFULL},
    };
    for (const Case& c : cases) {
        ScriptedStream stream(c.writeAnswer, c.taken);
        EXPECT_EQ(persistence->Save(&stream, FALSE), c.expected) << c.name;
        EXPECT_EQ(stream.asked, 532u) << c.name;
    }
    EXPECT_EQ(persistence->Save(nullptr, TRUE), E_POINTER);
}

TEST_F(RowPersistenceTest, NullOutputPointersAreRefused) {
    EXPECT_EQ(persistence->GetClassID(nullptr), E_POINTER);
    EXPECT_EQ(persistence->GetSizeMax(nullptr), E_POINTER);
}

} // namespace
