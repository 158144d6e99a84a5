#include "host/home/frames.h"

#include "host/common/text.h"
#include "host/home/host_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace home {

namespace {

const int kMargin = 6;
const int kCaptionLine = 14;
const int kMostColumns = 6;
const COLORREF kSheetBackground = RGB(48, 48, 48);
const COLORREF kCaptionText = RGB(240, 240, 240);

std::string FrameName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", number);
    return name;
}

} // namespace

bool CheckOutputFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = fs::absolute(folder, ec);
    // The nearest folder that is there: the rest is made later.
    fs::path there = path;
    while (!fs::exists(fs::symlink_status(there, ec)) && there.has_relative_path() && there != there.parent_path())
        there = there.parent_path();
    if (!fs::is_directory(there, ec)) {
        *error = "--out " + folder + ": not a folder, and one cannot be made there";
        return false;
    }
    if (!IsWritableFolder(there.string())) {
        *error = "--out " + folder + ": the folder " + there.string() + " cannot be written to";
        return false;
    }
    return true;
}

bool PrepareOutputFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        *error = "--out " + folder + ": not a folder, and one cannot be made there";
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        // frame-NNN.png, with three digits or more.
        bool frame = name.size() >= 13 && name.compare(0, 6, "frame-") == 0 &&
                     name.compare(name.size() - 4, 4, ".png") == 0 &&
                     name.find_first_not_of("0123456789", 6) == name.size() - 4;
        if (frame || name == "contact-sheet.png") fs::remove(entry.path(), ec);
    }
    return true;
}

PngFolder::PngFolder(const std::string& folder, bool writeFrames) : folder_(folder), writeFrames_(writeFrames) {}

bool PngFolder::Frame(const FrameInfo& info, const Surface& screen, const Surface& status, std::string* where,
                      std::string* error) {
    if (!writeFrames_) return true;
    std::string path = (std::filesystem::path(folder_) / FrameName(info.number)).string();
    if (!WritePng(screen.bitmap(), path, error)) return false;
    *where = path;
    Kept kept{info, screen.width(), screen.height(), {}};
    kept.pixels.assign(screen.pixels(), screen.pixels() + static_cast<std::size_t>(screen.width()) * screen.height());
    frames_.push_back(std::move(kept));
    return true;
}

bool PngFolder::Picture(const Surface& picture, const std::string& name, std::string* where, std::string* error) {
    std::string path = (std::filesystem::path(folder_) / (name + ".png")).string();
    if (!WritePng(picture.bitmap(), path, error)) return false;
    *where = path;
    return true;
}

bool PngFolder::WriteContactSheet(std::string* where, std::string* error) {
    if (frames_.empty()) {
        *error = "no frames for a contact sheet";
        return false;
    }
    int cellWidth = frames_[0].width + kMargin;
    int cellHeight = frames_[0].height + 2 * kCaptionLine + kMargin;
    int columns = std::min(static_cast<int>(frames_.size()), kMostColumns);
    int rows = (static_cast<int>(frames_.size()) + columns - 1) / columns;
    Surface sheet(columns * cellWidth + kMargin, rows * cellHeight + kMargin);
    if (!sheet.ok()) {
        *error = "cannot make the contact sheet's picture";
        return false;
    }
    RECT whole = {0, 0, sheet.width(), sheet.height()};
    sheet.Fill(whole, kSheetBackground);
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const Kept& frame = frames_[i];
        int left = kMargin + static_cast<int>(i % columns) * cellWidth;
        int top = kMargin + static_cast<int>(i / columns) * cellHeight;
        for (int y = 0; y < frame.height && top + y < sheet.height(); ++y)
            std::memcpy(sheet.pixels() + static_cast<std::size_t>(top + y) * sheet.width() + left,
                        frame.pixels.data() + static_cast<std::size_t>(y) * frame.width,
                        sizeof(DWORD) * static_cast<std::size_t>(std::min(frame.width, sheet.width() - left)));
        RECT caption = {left, top + frame.height, left + frame.width, top + frame.height + kCaptionLine};
        std::string first = "#" + std::to_string(frame.info.number) + "  " + std::to_string(frame.info.at) + " ms";
        sheet.Text(Wide(first).c_str(), caption, kCaptionText);
        OffsetRect(&caption, 0, kCaptionLine);
        sheet.Text(Wide(frame.info.cause).c_str(), caption, kCaptionText);
    }
    std::string path = (std::filesystem::path(folder_) / "contact-sheet.png").string();
    if (!WritePng(sheet.bitmap(), path, error)) return false;
    *where = path;
    return true;
}

} // namespace home
