// The pictures of a scripted run: the contact sheet's pages, made while the
// run goes on in memory that does not grow with the frames, each within
// the bitmap limits at any screen size; the frames on it at the zoom; and
// the animation with the run's emulated timing.
#include "home_run.h"

#include "host/home/animation.h"
#include "host/home/contact_sheet.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

using namespace home_test;
using nlohmann::json;
namespace fs = std::filesystem;

std::string Keys(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += i % 2 ? " up@0" : " down@0";
    return keys;
}

std::vector<std::string> Pages(const std::string& folder) {
    std::vector<std::string> pages;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("contact-sheet", 0) == 0) pages.push_back(entry.path().string());
    }
    return pages;
}

// A run's peak memory does not follow its frames: 2,000 of them need no
// more than 100 (a frame kept would be 72 kB here, 144 MB for them all).
TEST(ContactSheet, MemoryStaysFlatAcrossTwoThousandFrames) {
    // The address checker's quarantine keeps freed memory on purpose.
    std::string checker = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (checker + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0").c_str(), 1);
    qtp::test::TempDir dir;
    long peak[2] = {};
    const int counts[2] = {100, 2000};
    for (int i = 0; i < 2; ++i) {
        std::string out = "run" + std::to_string(counts[i]);
        Finished run = RunProgram(BuiltProgram("qtp-home"),
                                  {"--keys", Keys(counts[i]), "--speed", "1000", "--screen", "120x150", "--zoom", "1",
                                   "--out", out},
                                  dir.path());
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_NE(run.output.find(std::to_string(counts[i] + 2) + " frames in " + out), std::string::npos)
            << run.output;
        peak[i] = run.peakKiB;
        std::vector<std::string> pages = Pages(dir.path() + "/" + out);
        EXPECT_EQ(pages.size() > 1, i == 1) << "the long run's sheet is in pages";
        for (const std::string& page : pages) {
            Picture picture(page);
            ASSERT_TRUE(picture.ok()) << page;
            EXPECT_LE(picture.width(), home::ContactSheet::kPageSide) << page;
            EXPECT_LE(picture.height(), home::ContactSheet::kPageSide) << page;
        }
        EXPECT_TRUE(fs::exists(dir.path() + "/" + out + "/animation.webp"));
    }
    std::cout << "peak resident memory: " << peak[0] / 1024 << " MB for 102 frames, " << peak[1] / 1024
              << " MB for 2,002 frames\n";
    EXPECT_LT(peak[1] - peak[0], 32 * 1024) << peak[0] << " kB, then " << peak[1] << " kB";
    setenv("ASAN_OPTIONS", checker.c_str(), 1);
}

// The largest screen allowed: its frames are reduced on the sheet, which
// stays within the bitmap limits.
TEST(ContactSheet, TheLargestScreenFitsOnAPage) {
    qtp::test::TempDir dir;
    Finished run = RunProgram(BuiltProgram("qtp-home"),
                              {"--screen", "4096x4096", "--boots", "1", "--keys", "", "--out", "out"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    Picture frame(dir.path() + "/out/frame-001.png"), sheet(dir.path() + "/out/contact-sheet.png");
    ASSERT_TRUE(frame.ok() && sheet.ok());
    EXPECT_EQ(frame.width(), 4096);
    EXPECT_LE(sheet.width(), home::ContactSheet::kPageSide);
    EXPECT_LE(sheet.height(), home::ContactSheet::kPageSide);
    EXPECT_GE(sheet.width(), 2048) << "reduced by two, not more";
}

// The RIFF chunks of an animated WebP file: the canvas and each frame's
// duration.
struct WebPAnimation {
    int width = 0, height = 0;
    std::vector<int> durations;
};

WebPAnimation ReadAnimation(const std::string& path) {
    std::string data = ReadFile(path);
    WebPAnimation animation;
    auto number = [&data](std::size_t at, int bytes) {
        long value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
        return value;
    };
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WEBP") != 0) return animation;
    for (std::size_t at = 12; at + 8 <= data.size();) {
        std::string kind = data.substr(at, 4);
        std::size_t size = static_cast<std::size_t>(number(at + 4, 4));
        if (kind == "VP8X") {
            animation.width = static_cast<int>(number(at + 12, 3) + 1);
            animation.height = static_cast<int>(number(at + 15, 3) + 1);
        }
        if (kind == "ANMF") animation.durations.push_back(static_cast<int>(number(at + 8 + 12, 3)));
        at += 8 + size + (size & 1);
    }
    return animation;
}

// The demo's run: the sheet shows each frame enlarged twice, and the
// animation shows each for its emulated time (at least its least time).
TEST(ContactSheet, FramesAtTheZoomAndTheAnimationInEmulatedTime) {
    qtp::test::TempDir dir;
    Finished run =
        RunProgram(BuiltProgram("qtp-home"),
                   {"--keys", "down@0 down@0 up@700", "--speed", "5", "--out", "out", "--trace", "trace.json"},
                   dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    Picture frame(dir.path() + "/out/frame-001.png"), sheet(dir.path() + "/out/contact-sheet.png");
    ASSERT_TRUE(frame.ok() && sheet.ok());
    // The first frame below the header (three lines of settings and one of
    // the page's frames, 14 pixels each, and the margin of 6).
    const int left = 6, top = 4 * 14 + 6;
    int differing = 0;
    for (int y = 0; y < 2 * frame.height(); ++y)
        for (int x = 0; x < 2 * frame.width(); ++x) differing += sheet.At(left + x, top + y) != frame.At(x / 2, y / 2);
    EXPECT_EQ(differing, 0);

    std::vector<json> frames = EventsOf(ReadTrace(dir.path() + "/trace.json"), "frame");
    ASSERT_EQ(frames.size(), 5u);
    long shown = 0, origin = frames[0]["at"];
    for (std::size_t i = 1; i < frames.size(); ++i)
        shown = std::max<long>(shown + home::Animation::kLeastShown, frames[i]["at"].get<long>() - origin);
    WebPAnimation animation = ReadAnimation(dir.path() + "/out/animation.webp");
    EXPECT_EQ(animation.width, 2 * frame.width());
    EXPECT_EQ(animation.height, 2 * frame.height());
    ASSERT_FALSE(animation.durations.empty());
    long total = 0;
    for (int duration : animation.durations) total += duration;
    EXPECT_EQ(total, shown + static_cast<long>(home::Animation::kLastShown));
    EXPECT_GE(total, 700 + static_cast<long>(home::Animation::kLastShown)) << "the last key is 700 emulated ms in";
}

} // namespace
