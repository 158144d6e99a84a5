// Damaged and foreign cabinets are refused with a message that says what is
// wrong, never read past their end: a table of single faults made in the
// sample cabinet, and every truncation of it.
#include "host/cabinet/package.h"
#include "tests/host/cabinet/sample_package.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads four bytes, lowest first. The top byte is cast before its shift, because shifting it as an
// int could reach the sign bit. Nothing checks the range: at + 3 must lie inside b.
uint32_t U32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Keeps only the low 16 bits of v, lowest byte first, so callers can pass the result of int
// arithmetic.
void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// Where the header, folder and file entries of the sample lie.
const size_t kFolder = 36;
// The 36 byte header is followed by one 8 byte folder entry, so the file entries start at 36 + 8 =
// 44. This holds only while the sample has one folder and no reserve fields.
const size_t kFiles = 44;
// An entry is 16 fixed bytes and a name with its terminating zero, so an index can only be reached
// by walking the names before it. With the sample's 12 letter names an entry takes 16 + 12 + 1 =
// 29 bytes, which puts entry 1 at 73 and entry 2 at 102.
size_t FileEntry(const Bytes& b, int index) {
    size_t at = kFiles;
    for (int i = 0; i < index; ++i) at += 16 + std::strlen(reinterpret_cast<const char*>(&b[at + 16])) + 1;
    return at;
}
// The setup file's first byte: the start of the one folder's first block's data.
size_t SetupAt(const Bytes& b) { return U32(b, kFolder) + 8; }

// One fault: apply edits a copy of the sample in place, and message is a part of the error that
// the reader must give for it.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    const char* message;
};

TEST(DamagedCabinet, EachFaultIsRefusedWithItsReason) {
    // Most rows change one field and leave the rest consistent, so the reader gets as far as the
    // check in question. Offset 16 + 11 in an entry is the last digit of its name: turning .000
    // into .009 takes the setup file away, turning .002 into .000 makes a second one, and turning
    // .001 into .005 leaves a listed file without its entry.
    const Damage damages[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, "not a cabinet"},
        {"a zip archive",
         [](Bytes& b) {
             b.assign({'P', 'K', 3, 4, 20, 0, 0, 0});
         },
         "not a cabinet"},
        {"header cut short", [](Bytes& b) { b.resize(20); }, "truncated"},
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, "truncated"},
        {"size beyond the file", [](Bytes& b) { Put32(b, 8, U32(b, 8) + 1); }, "truncated"},
        {"unknown format version", [](Bytes& b) { b[25] = 2; }, "version 2"},
        {"part of a multi-part set", [](Bytes& b) { Put16(b, 30, 0x0002); }, "multi-part"},
        {"reserve sizes cut short",
         [](Bytes& b) {
             // The flag announces reserve sizes, which start at offset 36, and the cut at 38
             // leaves only two of their bytes. The declared size at offset 8 is set to 38 too,
             // otherwise the reader would answer "truncated" first.
             Put16(b, 30, 0x0004);
             b.resize(38);
             Put32(b, 8, 38);
         },
         "reserve sizes are cut short"},
        {"compressed folder", [](Bytes& b) { Put16(b, kFolder + 6, 1); }, "compressed"},
        {"one block more than there is", [](Bytes& b) { Put16(b, kFolder + 4, b[kFolder + 4] + 1); }, "data block"},
        {"block larger than stored", [](Bytes& b) { Put16(b, U32(b, kFolder) + 6, 40000); }, "unpacks"},
        {"file past its folder", [](Bytes& b) { Put32(b, FileEntry(b, 2) + 4, 1 << 20); }, "runs past"},
        {"file in a missing folder", [](Bytes& b) { Put16(b, FileEntry(b, 1) + 8, 3); }, "not there"},
        {"files sharing their bytes", [](Bytes& b) { Put32(b, FileEntry(b, 0), U32(b, FileEntry(b, 2)) + 100); },
         "overlap"},
        {"no setup file", [](Bytes& b) { b[FileEntry(b, 0) + 16 + 11] = '9'; }, "no setup file"},
        {"two setup files", [](Bytes& b) { b[FileEntry(b, 1) + 16 + 11] = '0'; }, "two setup files"},
        {"a listed file missing", [](Bytes& b) { b[FileEntry(b, 2) + 16 + 11] = '5'; }, "not in the cabinet"},
        {"setup without its signature", [](Bytes& b) { b[SetupAt(b)] = 'X'; }, "MSCE"},
        {"setup for ARM", [](Bytes& b) { Put32(b, SetupAt(b) + 20, 2577); }, "processor type 2577, not x86"},
        {"setup longer than its entry", [](Bytes& b) { Put32(b, SetupAt(b) + 8, 100000); }, "says 100000 bytes"},
        {"setup with too many strings", [](Bytes& b) { Put16(b, SetupAt(b) + 48, 0xFFFF); }, "strings are damaged"},
        {"setup folder of a missing string", [](Bytes& b) { Put16(b, SetupAt(b) + 50, 0xFFFF); },
         "folders are damaged"},
        {"setup registry key of a missing string", [](Bytes& b) { Put32(b, SetupAt(b) + 72, U32(b, SetupAt(b) + 60)); },
         "registry keys are damaged"},
        {"setup name past its end", [](Bytes& b) { Put16(b, SetupAt(b) + 84, 0xFFF0); }, "application name"},
    };
    for (const Damage& damage : damages) {
        // A new sample for each row keeps the faults from adding up.
        Bytes bytes = SampleCabinet();
        damage.apply(bytes);
        cabinet::Package package;
        std::string error;
        EXPECT_FALSE(cabinet::ReadPackage(bytes.data(), bytes.size(), package, error)) << damage.what;
        // Checking the reason catches a cabinet that is refused for some other cause than the
        // fault made in it.
        EXPECT_NE(error.find(damage.message), std::string::npos)
            << damage.what << ": \"" << error << "\" does not say \"" << damage.message << "\"";
    }
}

TEST(DamagedCabinet, EveryTruncationIsRefused) {
    const Bytes whole = SampleCabinet();
    // Lengths below 400 are tried one by one, which covers the header, the folder and the file
    // entries. From 400 on the step is 97, since the sample holds more than 40000 bytes. The full
    // length is left out by the loop's condition.
    for (size_t length = 0; length < whole.size(); length += (length < 400 ? 1 : 97)) {
        // The copy ends exactly at the cut, so a read past it leaves the vector and does not find
        // the next bytes of the whole cabinet.
        Bytes bytes(whole.begin(), whole.begin() + length);
        cabinet::Package package;
        std::string error;
        ASSERT_FALSE(cabinet::ReadPackage(bytes.data(), bytes.size(), package, error)) << length << " bytes";
        ASSERT_FALSE(error.empty()) << length;
    }
}

} // namespace
