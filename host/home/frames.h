// Frames as PNG files in a folder (frame-001.png, ...), and as they come,
// the pages of a contact sheet of them all and an animation of the run;
// no frame is kept in memory once it is written.
#pragma once

#include "host/home/animation.h"
#include "host/home/contact_sheet.h"
#include "host/home/frame_sink.h"

#include <memory>
#include <string>
#include <vector>

namespace home {

class PngFolder : public FrameSink {
public:
    // Pictures asked for by name only (screenshots).
    explicit PngFolder(const std::string& folder);
    // Every frame as well, into the contact sheet with `header` (the run's
    // settings) at `zoom`, and into the animation.
    PngFolder(const std::string& folder, const std::vector<std::string>& header, int zoom);
    ~PngFolder() override;

    bool Frame(const FrameInfo& info, const Surface& screen, const Surface& status, std::string* where,
               std::string* error) override;
    bool Picture(const Surface& picture, const std::string& name, std::string* where, std::string* error) override;

    // Writes the contact sheet's last page and the animation. False without
    // frames, or when a page cannot be written; an animation that cannot be
    // made is a note in `animationNote`.
    bool Finish(std::string* error);
    int frameCount() const { return frames_; }
    const std::vector<std::string>& sheetPages() const;
    const std::string& animation() const { return animation_; }
    const std::string& animationNote() const { return animationNote_; }

private:
    std::string folder_;
    // Before animator_, whose making writes it.
    std::string animationNote_;
    std::unique_ptr<ContactSheet> sheet_;
    std::unique_ptr<Animation> animator_;
    std::string animation_;
    std::string sheetError_;
    int frames_ = 0;
};

// Checks, changing nothing, that `folder` exists or can be made and that
// files can be written in it. A failure names the folder.
bool CheckOutputFolder(const std::string& folder, std::string* error);
// Makes `folder` and removes the frames, the contact-sheet pages and
// the animation of an earlier run.
bool PrepareOutputFolder(const std::string& folder, std::string* error);

} // namespace home
