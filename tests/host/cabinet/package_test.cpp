// What the writer writes, the reader reads back, and so does Debian's
// cabextract: the entry names, their order and their bytes.
#include "host/cabinet/cabinet_file.h"
#include "host/cabinet/package.h"
#include "support/child_process.h"
#include "tests/host/cabinet/sample_package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(CabinetPackage, ReadsBackWhatWasWritten) {
    std::vector<uint8_t> bytes = SampleCabinet();
    cabinet::Package read;
    std::string error;
    ASSERT_TRUE(cabinet::ReadPackage(bytes.data(), bytes.size(), read, error)) << error;
    // The expected values come from a newly built package, not from anything that went through the
    // writer.
    cabinet::Package written = SamplePackage();
    EXPECT_EQ(read.appName, written.appName);
    EXPECT_EQ(read.provider, written.provider);
    EXPECT_EQ(read.architecture, cabinet::kArchitectureI386);
    EXPECT_EQ(read.minMajor, 4u);
    EXPECT_EQ(read.minMinor, 20u);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(read.files.size(), written.files.size());
    for (size_t i = 0; i < read.files.size(); ++i) {
        EXPECT_EQ(read.files[i].directory, written.files[i].directory);
        EXPECT_EQ(read.files[i].name, written.files[i].name);
        EXPECT_EQ(read.files[i].flags, written.files[i].flags);
        // EXPECT_TRUE on the comparison keeps a mismatch from printing the DLL's 40000 bytes, so
        // the file's name is given instead.
        EXPECT_TRUE(read.files[i].data == written.files[i].data) << read.files[i].name;
    }
    ASSERT_EQ(read.registry.size(), written.registry.size());
    for (size_t i = 0; i < read.registry.size(); ++i) {
        EXPECT_EQ(read.registry[i].root, written.registry[i].root);
        EXPECT_EQ(read.registry[i].key, written.registry[i].key);
        EXPECT_EQ(read.registry[i].name, written.registry[i].name);
        EXPECT_EQ(read.registry[i].type, written.registry[i].type);
        EXPECT_TRUE(read.registry[i].data == written.registry[i].data) << i;
    }
}

// The sample lists the DLL first and the layout second, which gives them the extensions 001 and
// 002. The cabinet holds them the other way round behind the setup file: 000, 002, 001.
TEST(CabinetPackage, SetupFirstThenFilesInDescendingOrderUnderShortNames) {
    std::vector<uint8_t> bytes = SampleCabinet();
    std::vector<cabinet::CabinetEntry> entries;
    std::string error;
    ASSERT_TRUE(cabinet::ReadCabinet(bytes.data(), bytes.size(), entries, error)) << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Quillo~1.000");
    EXPECT_EQ(entries[1].name, "Quillo~1.002");
    EXPECT_EQ(entries[2].name, "QTP_Ho~1.001");
    // A short name is filled up, not cut: "a b.txt" loses its space and extension, "ab" is padded
    // with zeros to eight characters, and 12 becomes the three digit extension 012.
    EXPECT_EQ(cabinet::ShortEntryName("a b.txt", 12), "000000ab.012");
}

TEST(CabinetPackage, CabextractListsTheCabinet) {
    std::filesystem::path file = std::filesystem::temp_directory_path() / "qtp-cabinet-test.cab";
    std::vector<uint8_t> bytes = SampleCabinet();
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before cabextract opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    qtp::test::ChildProcess cabextract;
    // A machine without cabextract fails this test; it is not skipped.
    ASSERT_TRUE(cabextract.Start("cabextract", {"-l", file.string()}, {.errors = qtp::test::ChildErrors::WithOutput}))
        << "cabextract (scripts/deps.sh installs it) cannot be started";
    qtp::test::ChildResult ended = cabextract.Finish();
    const std::string& listing = ended.output;
    // The file is removed before the checks on the listing, so their failure does not leave it
    // behind.
    std::filesystem::remove(file);
    ASSERT_EQ(ended.exitCode, 0) << "cabextract answered:\n" << listing;
    // 40000 is the size of the sample's DLL, so the listing has to agree on a length as well as on
    // the names.
    for (const char* line : {"40000 | ", "Quillo~1.000", "Quillo~1.002", "QTP_Ho~1.001", "All done, no errors."})
        EXPECT_NE(listing.find(line), std::string::npos) << line << " in:\n" << listing;
}

} // namespace
