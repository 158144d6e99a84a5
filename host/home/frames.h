// Frames as PNG files in a folder (frame-001.png, ...), kept for one
// contact sheet of them all, each captioned with its time and the key that
// caused it.
#pragma once

#include "host/home/frame_sink.h"

#include <string>
#include <vector>

namespace home {

class PngFolder : public FrameSink {
public:
    // `writeFrames` false: only pictures asked for by name are written.
    PngFolder(const std::string& folder, bool writeFrames);

    bool Frame(const FrameInfo& info, const Surface& screen, const Surface& status, std::string* where,
               std::string* error) override;
    bool Picture(const Surface& picture, const std::string& name, std::string* where, std::string* error) override;

    // contact-sheet.png; false without frames.
    bool WriteContactSheet(std::string* where, std::string* error);
    int frameCount() const { return static_cast<int>(frames_.size()); }

private:
    struct Kept {
        FrameInfo info;
        int width;
        int height;
        std::vector<DWORD> pixels;
    };

    std::string folder_;
    bool writeFrames_;
    std::vector<Kept> frames_;
};

// Checks, changing nothing, that `folder` exists or can be made and that
// files can be written in it. A failure names the folder.
bool CheckOutputFolder(const std::string& folder, std::string* error);
// Makes `folder` and removes the frames and the contact sheet of an
// earlier run.
bool PrepareOutputFolder(const std::string& folder, std::string* error);

} // namespace home
