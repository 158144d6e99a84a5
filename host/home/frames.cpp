/*
 * Writes the pictures of a run into one folder. CheckOutputFolder judges the folder without making
 * it; PrepareOutputFolder makes it and clears out the pictures of an earlier run. PngFolder::Frame
 * then writes each PNG and hands the same frame to the contact sheet and the animation. Their
 * failures are kept and do not stop the frames, and Finish completes both.
 */
#include "host/home/frames.h"

#include "host/common/text.h"
#include "host/home/host_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace home {

namespace {

// Three digits are the least, not the most: 7 gives frame-007.png and 1234 gives frame-1234.png.
// PrepareOutputFolder recognises files by this pattern, so the two must change together.
std::string FrameName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", number);
    return name;
}

// contact-sheet.png, contact-sheet-2.png, ...
bool IsSheetPage(const std::string& name) {
    const std::string stem = "contact-sheet", extension = ".png";
    // The length test comes first so that stem and extension cannot overlap, which would make the
    // length of the middle wrap around.
    if (name.size() < stem.size() + extension.size() || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    std::string middle = name.substr(stem.size(), name.size() - stem.size() - extension.size());
    if (middle.empty()) return true;
    // Accepts "-2"; refuses a lone "-" and "-2b".
    return middle.size() > 1 && middle[0] == '-' && middle.find_first_not_of("0123456789", 1) == std::string::npos;
}

} // namespace

bool CheckOutputFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = fs::absolute(folder, ec);
    // The nearest folder that is there: the rest is made later.
    fs::path there = path;
    // Climbs from /a/b/c to /a when only /a exists. Links are not followed here, so a dangling
    // link counts as there and then fails the folder test.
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
    // The error is not looked at, as the folder test that follows decides.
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
        // For frame-007.png, 13 characters long, the first non-digit after the prefix is at 9 = 13
        // - 4. Other files in the folder are left alone, and a file that cannot be removed does
        // not stop the run.
        if (frame || IsSheetPage(name) || name == "animation.webp") fs::remove(entry.path(), ec);
    }
    return true;
}

// Without a sheet, Frame succeeds without writing and Finish reports an error; Picture still
// works.
PngFolder::PngFolder(const std::string& folder) : folder_(folder) {}

// Make may write its reason into animationNote_, so the class must declare that member before
// animator_.
PngFolder::PngFolder(const std::string& folder, const std::vector<std::string>& header, int zoom)
    : folder_(folder),
      sheet_(new ContactSheet(folder, header, zoom)),
      animator_(Animation::Make(folder, &animationNote_)) {}

PngFolder::~PngFolder() = default;

const std::vector<std::string>& PngFolder::sheetPages() const {
    // Static, so that the returned reference outlives the call.
    static const std::vector<std::string> none;
    return sheet_ ? sheet_->pages() : none;
}

bool PngFolder::Frame(const FrameInfo& info, const Surface& screen, const Surface& status, std::string* where,
                      std::string* error) {
    if (!sheet_) return true;
    std::string path = (std::filesystem::path(folder_) / FrameName(info.number)).string();
    if (!WritePng(screen.bitmap(), path, error)) return false;
    *where = path;
    ++frames_;
    // A contact sheet or an animation that fails is told once, at the end;
    // the frames go on.
    if (sheetError_.empty() && !sheet_->Add(info, screen, &sheetError_) && sheetError_.empty())
        sheetError_ = "the contact sheet failed";
    std::string why;
    // Has to come after the sheet's Add, because the scale is planned when the first frame reaches
    // the sheet.
    if (animator_ && !animator_->Add(info, screen, sheet_->scale(), &why)) {
        animationNote_ = why;
        // After one failure the animation gets no more frames, and Finish skips it.
        animator_.reset();
    }
    return true;
}

bool PngFolder::Picture(const Surface& picture, const std::string& name, std::string* where, std::string* error) {
    std::string path = (std::filesystem::path(folder_) / (name + ".png")).string();
    if (!WritePng(picture.bitmap(), path, error)) return false;
    *where = path;
    return true;
}

bool PngFolder::Finish(std::string* error) {
    if (!sheet_ || frames_ == 0) {
        *error = "no frames for a contact sheet";
        return false;
    }
    // Done before the sheet's error is looked at, so a failed sheet does not cost the run its
    // animation. An empty reason only means that there were no frames, and leaves the note as it
    // was.
    if (animator_) {
        std::string why;
        if (animator_->Finish(&animation_, &why)) {
            if (animator_->left() > 0)
                animationNote_ = "the animation holds the first " + std::to_string(Animation::kMostFrames) + " frames";
        } else if (!why.empty()) {
            animationNote_ = why;
        }
        animator_.reset();
    }
    if (!sheetError_.empty()) {
        *error = "contact sheet: " + sheetError_;
        return false;
    }
    // Writes the last, partly filled page.
    return sheet_->Finish(error);
}

} // namespace home
