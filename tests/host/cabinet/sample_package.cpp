/*
 * Builds one fixed package in memory and has the cabinet writer turn it into bytes, so that tests
 * which compare, list or damage a cabinet start from the same content. Each call builds everything
 * anew and shares no state, so a caller may alter what it gets.
 */
#include "tests/host/cabinet/sample_package.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The terminating zero is part of the data: "QTP_Plugin" becomes 11 bytes.
std::vector<uint8_t> Text(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace

cabinet::Package SamplePackage() {
    cabinet::Package package;
    package.appName = "Quillon Tunes row";
    package.provider = "Quillon";
    package.minMajor = 4;
    package.minMinor = 20;
    std::vector<uint8_t> dll(40000);
    // The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 1, so misplaced data shows up in a comparison.
    for (size_t i = 0; i < dll.size(); ++i) dll[i] = static_cast<uint8_t>(i * 7 + i / 256);
    package.files.push_back({"%CE2%", "QTP_HomePlugin.dll", dll, 0x40000002});
    package.files.push_back({"\\Application Data\\Home", "QuillonTunes.home.xml", Text("<home/>\n"), 0});
    const std::string clsid = "CLSID\\{5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50}";
    package.registry.push_back(
        {cabinet::kRootClassesRoot, clsid, "", cabinet::kValueString, Text("QTP_Plugin"), false});
    package.registry.push_back({cabinet::kRootClassesRoot, clsid + "\\InprocServer32", "", cabinet::kValueString,
                                Text("\\Windows\\QTP_HomePlugin.dll"), false});
    package.registry.push_back(
        {cabinet::kRootCurrentUser, "ControlPanel\\Home", "Count", cabinet::kValueDword, {7, 0, 0, 0}, false});
    return package;
}

std::vector<uint8_t> SampleCabinet() {
    std::vector<uint8_t> bytes;
    std::string error;
    // An ASSERT needs a function that returns void, so a failed write is only recorded here and
    // the caller still gets bytes.
    EXPECT_TRUE(cabinet::WritePackage(SamplePackage(), bytes, error)) << error;
    return bytes;
}
