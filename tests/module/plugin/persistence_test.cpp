// The persistence face: the class identifier, the size and the raw 532-byte
// record that Save writes.
#include <gtest/gtest.h>

#include "plugin/player_row_plugin.h"
#include "contract/class_id.h"
#include "support/stream_stub.h"

#include <cstring>
#include <vector>

namespace {

class RowPersistenceTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(persistence->Release(), 0u); }

    // What a real memory stream holds after Save, read back from its start,
    // and where Save left its position.
    std::vector<unsigned char> SaveToMemory(ULONGLONG& position) {
        IStream* stream = nullptr;
        EXPECT_EQ(CreateStreamOnHGlobal(NULL, TRUE, &stream), S_OK);
        if (!stream) return {};
        EXPECT_EQ(persistence->Save(stream, TRUE), S_OK);
        LARGE_INTEGER move;
        move.QuadPart = 0;
        ULARGE_INTEGER at;
        stream->Seek(move, STREAM_SEEK_CUR, &at);
        position = at.QuadPart;
        stream->Seek(move, STREAM_SEEK_SET, nullptr);
        std::vector<unsigned char> bytes(1024, 0xAA);
        ULONG read = 0;
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        bytes.resize(read);
        stream->Release();
        return bytes;
    }

    PlayerRowPlugin* row = new PlayerRowPlugin;
    IPersistStream* persistence = row;
};

TEST_F(RowPersistenceTest, ReportsTheModulesClassAndTheRecordSize) {
    CLSID clsid;
    std::memset(&clsid, 0xAA, sizeof clsid);
    EXPECT_EQ(persistence->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_PlayerRowPlugin));
    ULARGE_INTEGER size;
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
    EXPECT_EQ(persistence->IsDirty(), S_OK);
}

TEST_F(RowPersistenceTest, RecordIsTheSettingsBlockByteForByte) {
    row->Settings.NormalTextColor = RGB(0x11, 0x22, 0x33);
    row->Settings.LogFont.lfWeight = 700;
    row->Settings.LogFont.lfItalic = 1;
    row->Settings.PaddingLeft = 0x01020304;
    std::memcpy(row->Settings.BorderColorName, TEXT("COLOR_X"), sizeof(TEXT("COLOR_X")));
    ULONGLONG position = 0;
    std::vector<unsigned char> record = SaveToMemory(position);
    // Where each field lies in the block is fixed where the block is declared.
    const unsigned char* block = reinterpret_cast<const unsigned char*>(&row->Settings);
    EXPECT_EQ(record, std::vector<unsigned char>(block, block + sizeof(RowSettings)));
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
