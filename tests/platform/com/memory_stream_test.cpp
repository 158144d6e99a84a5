// Memory streams from CreateStreamOnHGlobal(NULL, ...). Wine departs from
// the documentation of IStream in places; those checks are the stand-in's
// alone, each with the words it rests on.
#include "support/on_wine.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

LARGE_INTEGER Move(LONGLONG offset) {
    LARGE_INTEGER move;
    move.QuadPart = offset;
    return move;
}

ULARGE_INTEGER Size(ULONGLONG size) {
    ULARGE_INTEGER value;
    value.QuadPart = size;
    return value;
}

class MemoryStream : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream_), S_OK); }
    void TearDown() override {
        if (stream_) {
            EXPECT_EQ(stream_->Release(), 0u) << "a stream reference was left behind";
        }
    }

    void Write(IStream* stream, const std::string& bytes) {
        ULONG written = 0;
        ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
        ASSERT_EQ(written, bytes.size());
    }
    std::string Read(IStream* stream, ULONG count) {
        std::string bytes(count, '\0');
        ULONG read = 0xDEAD;
        EXPECT_EQ(stream->Read(bytes.data(), count, &read), S_OK);
        bytes.resize(read);
        return bytes;
    }
    ULONGLONG Seek(IStream* stream, LONGLONG offset, DWORD origin) {
        ULARGE_INTEGER position = Size(0xDEAD);
        EXPECT_EQ(stream->Seek(Move(offset), origin, &position), S_OK);
        return position.QuadPart;
    }
    ULONGLONG SizeOf(IStream* stream) {
        STATSTG stat{};
        EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
        return stat.cbSize.QuadPart;
    }

    IStream* stream_ = nullptr;
};

TEST_F(MemoryStream, ReadsBackWhatWasWritten) {
    Write(stream_, "hello, ");
    Write(stream_, "world");
    EXPECT_EQ(SizeOf(stream_), 12u);
    EXPECT_EQ(Seek(stream_, 0, STREAM_SEEK_SET), 0u);
    EXPECT_EQ(Read(stream_, 12), "hello, world");
}

TEST_F(MemoryStream, ReadingPastTheEndGivesAShortCountAndSOk) {
    Write(stream_, "abc");
    Seek(stream_, 1, STREAM_SEEK_SET);
    EXPECT_EQ(Read(stream_, 10), "bc");
    EXPECT_EQ(Read(stream_, 10), "");
    // "The actual number of bytes read can be less than the number of bytes
    // requested if an error occurs or if the end of the stream is reached"
    // (ISequentialStream::Read); Wine reads on past the end.
    Seek(stream_, 100, STREAM_SEEK_SET);
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(Read(stream_, 10), "");
    }
    char byte = 0;
    EXPECT_EQ(stream_->Read(&byte, 1, nullptr), S_OK); // the count is optional
}

TEST_F(MemoryStream, SeeksFromEachOrigin) {
    Write(stream_, "0123456789");
    EXPECT_EQ(Seek(stream_, 3, STREAM_SEEK_SET), 3u);
    EXPECT_EQ(Seek(stream_, 2, STREAM_SEEK_CUR), 5u);
    EXPECT_EQ(Seek(stream_, -1, STREAM_SEEK_CUR), 4u);
    EXPECT_EQ(Seek(stream_, -2, STREAM_SEEK_END), 8u);
    EXPECT_EQ(Read(stream_, 5), "89");
    EXPECT_EQ(Seek(stream_, 0, STREAM_SEEK_CUR), 10u);
}

// "STG_E_INVALIDFUNCTION: The dwOrigin parameter contains an invalid value,
// or the dlibMove parameter contains a bad offset value. For example, the
// result of the seek pointer is a negative offset value" (IStream::Seek);
// streams hold at most 2^32 bytes (IStream::SetSize). Wine answers
// STG_E_SEEKERROR and cuts positions to 32 bits.
TEST_F(MemoryStream, RefusesSeeksBeforeTheStartAndUnknownOriginsAndStaysPut) {
    if (qtp::test::kOnWine) GTEST_SKIP() << "Wine departs from IStream::Seek";
    Write(stream_, "0123456789");
    Seek(stream_, 4, STREAM_SEEK_SET);
    ULARGE_INTEGER position = Size(0xDEAD);
    EXPECT_EQ(stream_->Seek(Move(-1), STREAM_SEEK_SET, &position), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream_->Seek(Move(-5), STREAM_SEEK_CUR, &position), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream_->Seek(Move(-11), STREAM_SEEK_END, &position), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream_->Seek(Move(0), 3, &position), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream_->Seek(Move(LONGLONG{1} << 32), STREAM_SEEK_SET, &position), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream_->Seek(Move(INT64_MIN), STREAM_SEEK_END, &position), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(position.QuadPart, 0xDEADu);
    EXPECT_EQ(Seek(stream_, 0, STREAM_SEEK_CUR), 4u);
}

// "The fill bytes written to the stream are not initialized to any
// particular value" (ISequentialStream::Write): the stand-in writes zeros.
TEST_F(MemoryStream, WritingAfterASeekPastTheEndGrowsTheStream) {
    Write(stream_, "ab");
    EXPECT_EQ(Seek(stream_, 5, STREAM_SEEK_SET), 5u);
    EXPECT_EQ(SizeOf(stream_), 2u); // a seek alone does not grow the stream
    Write(stream_, "z");
    EXPECT_EQ(SizeOf(stream_), 6u);
    Seek(stream_, 0, STREAM_SEEK_SET);
    std::string bytes = Read(stream_, 6);
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(0, 2), "ab");
    EXPECT_EQ(bytes[5], 'z');
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(bytes, std::string("ab\0\0\0z", 6));
    }
}

// The bytes a stream grows by are of "undefined value" (IStream::SetSize):
// the stand-in's are zeros. A size of 2^32 or more is STG_E_INVALIDFUNCTION
// ("the high DWORD of libNewSize must be 0"); Wine cuts it to 32 bits.
TEST_F(MemoryStream, SetSizeGrowsAndTruncatesWithoutMovingThePosition) {
    Write(stream_, "abcdef");
    ASSERT_EQ(stream_->SetSize(Size(3)), S_OK);
    EXPECT_EQ(SizeOf(stream_), 3u);
    EXPECT_EQ(Seek(stream_, 0, STREAM_SEEK_CUR), 6u);
    if (!qtp::test::kOnWine) { // Wine reads on past the end
        EXPECT_EQ(Read(stream_, 1), "");
    }
    ASSERT_EQ(stream_->SetSize(Size(5)), S_OK);
    Seek(stream_, 0, STREAM_SEEK_SET);
    std::string bytes = Read(stream_, 10);
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes.substr(0, 3), "abc");
    if (qtp::test::kOnWine) return;
    EXPECT_EQ(bytes, std::string("abc\0\0", 5));
    EXPECT_EQ(stream_->SetSize(Size(ULONGLONG{1} << 32)), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(SizeOf(stream_), 5u);
}

TEST_F(MemoryStream, StatDescribesAnUnnamedStream) {
    Write(stream_, "1234");
    STATSTG stat;
    std::memset(&stat, 0xAA, sizeof stat);
    ASSERT_EQ(stream_->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, 4u);
    EXPECT_EQ(stat.pwcsName, nullptr);
    EXPECT_EQ(stat.grfMode, 0u);
    // "STG_E_INVALIDPOINTER: The pstatstg pointer is not valid" (IStream::Stat);
    // Wine writes through it.
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(stream_->Stat(nullptr, STATFLAG_DEFAULT), STG_E_INVALIDPOINTER);
    }
}

TEST_F(MemoryStream, CloneSharesTheBytesButHasItsOwnPosition) {
    Write(stream_, "shared");
    Seek(stream_, 2, STREAM_SEEK_SET);
    IStream* clone = nullptr;
    ASSERT_EQ(stream_->Clone(&clone), S_OK);
    EXPECT_EQ(Seek(clone, 0, STREAM_SEEK_CUR), 2u);
    EXPECT_EQ(Read(clone, 2), "ar");
    EXPECT_EQ(Seek(stream_, 0, STREAM_SEEK_CUR), 2u);
    Seek(clone, 0, STREAM_SEEK_END);
    Write(clone, "!");
    EXPECT_EQ(SizeOf(stream_), 7u);
    // The bytes outlive the stream that made them.
    EXPECT_EQ(stream_->Release(), 0u);
    stream_ = nullptr;
    Seek(clone, 0, STREAM_SEEK_SET);
    EXPECT_EQ(Read(clone, 10), "shared!");
    EXPECT_EQ(clone->Release(), 0u);
}

TEST_F(MemoryStream, CopyToMovesBothPositionsAndCountsTheBytes) {
    std::string big(200000, 'x');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    Write(stream_, big);
    Seek(stream_, 10, STREAM_SEEK_SET);
    IStream* target = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &target), S_OK);
    Write(target, "head:");
    ULARGE_INTEGER read = Size(0), written = Size(0);
    ASSERT_EQ(stream_->CopyTo(target, Size(150000), &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 150000u);
    EXPECT_EQ(written.QuadPart, 150000u);
    EXPECT_EQ(Seek(stream_, 0, STREAM_SEEK_CUR), 150010u);
    EXPECT_EQ(Seek(target, 0, STREAM_SEEK_CUR), 150005u);
    // Asking for more than is left copies what is left.
    ASSERT_EQ(stream_->CopyTo(target, Size(ULONGLONG{1} << 40), &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, big.size() - 150010);
    Seek(target, 0, STREAM_SEEK_SET);
    EXPECT_EQ(Read(target, 300000), "head:" + big.substr(10));
    EXPECT_EQ(stream_->CopyTo(nullptr, Size(1), nullptr, nullptr), STG_E_INVALIDPOINTER);
    EXPECT_EQ(target->Release(), 0u);
}

TEST_F(MemoryStream, CopyToAClonedStreamOfTheSameBytes) {
    Write(stream_, "abc");
    Seek(stream_, 0, STREAM_SEEK_SET);
    IStream* clone = nullptr;
    ASSERT_EQ(stream_->Clone(&clone), S_OK);
    Seek(clone, 0, STREAM_SEEK_END);
    ULARGE_INTEGER written = Size(0);
    ASSERT_EQ(stream_->CopyTo(clone, Size(3), nullptr, &written), S_OK);
    EXPECT_EQ(written.QuadPart, 3u);
    Seek(stream_, 0, STREAM_SEEK_SET);
    EXPECT_EQ(Read(stream_, 10), "abcabc");
    clone->Release();
}

TEST_F(MemoryStream, AnswersForItsInterfacesWithOneReferenceCount) {
    ISequentialStream* sequential = nullptr;
    ASSERT_EQ(stream_->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&sequential)), S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(stream_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(stream_));
    EXPECT_EQ(stream_->AddRef(), 4u);
    EXPECT_EQ(stream_->Release(), 3u);
    void* other = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(stream_->QueryInterface(IID_IPersist, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(sequential->Release(), 2u);
    EXPECT_EQ(unknown->Release(), 1u);
}

// Null pointers are refused: "STG_E_INVALIDPOINTER: One of the pointer values
// is not valid" (ISequentialStream::Read, Write; IStream::Clone), "E_INVALIDARG:
// One or more arguments are invalid" (CreateStreamOnHGlobal). Wine reads and
// writes through them.
TEST_F(MemoryStream, RefusesBadArguments) {
    EXPECT_EQ(stream_->Write(nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(stream_->LockRegion(Size(0), Size(1), 0), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream_->Commit(0), S_OK);
    if (qtp::test::kOnWine) return;
    EXPECT_EQ(stream_->Write(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
    EXPECT_EQ(stream_->Read(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
    EXPECT_EQ(stream_->Clone(nullptr), STG_E_INVALIDPOINTER);
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
    IStream* other = reinterpret_cast<IStream*>(0x1);
    EXPECT_EQ(CreateStreamOnHGlobal(HGLOBAL(0x1234u), FALSE, &other), E_INVALIDARG);
    EXPECT_EQ(other, nullptr);
}

// Streams hold at most 2^32 bytes (IStream::SetSize); a seek past the end is
// "not an error" (IStream::Seek). Wine refuses the seek.
TEST_F(MemoryStream, AWriteBeyondThirtyTwoBitsIsRefused) {
    if (qtp::test::kOnWine) GTEST_SKIP() << "Wine refuses the seek to the last 32-bit position";
    Seek(stream_, 0xFFFFFFFF, STREAM_SEEK_SET);
    ULONG written = 7;
    EXPECT_EQ(stream_->Write("ab", 2, &written), STG_E_MEDIUMFULL);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(SizeOf(stream_), 0u);
}

} // namespace
