// The contact sheet of a run, made while the run goes on: each frame is
// drawn into the page in progress as it comes, with its captions, and a
// page is written as soon as it is full. A run of any length holds one page
// at a time, and no page is larger than kPageSide on either side (frames
// too large for that are reduced). The pages are contact-sheet.png,
// contact-sheet-2.png, ...; each has a header with the run's settings.
#pragma once

#include "host/home/frame_sink.h"
#include "host/home/picture_scale.h"

#include <memory>
#include <string>
#include <vector>

namespace home {

class ContactSheet {
public:
    static constexpr int kPageSide = 4096;

    // `header`: the run's settings, a line each; frames enlarged `zoom`
    // times where they fit.
    ContactSheet(const std::string& folder, const std::vector<std::string>& header, int zoom);
    ~ContactSheet();
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    bool Add(const FrameInfo& info, const Surface& screen, std::string* error);
    // Writes the page in progress.
    bool Finish(std::string* error);

    // The pages written so far.
    const std::vector<std::string>& pages() const { return pages_; }
    // How the frames are scaled, known once the first has come.
    PictureScale scale() const { return scale_; }

private:
    void Plan(int width, int height);
    bool WritePage(std::string* error);

    std::string folder_;
    std::vector<std::string> header_;
    int zoom_;
    PictureScale scale_;
    int frameWidth_ = 0, frameHeight_ = 0; // of the screen, before scaling
    int cellWidth_ = 0, cellHeight_ = 0;
    int headerHeight_ = 0;
    int columns_ = 0, rowsPerPage_ = 0;
    std::unique_ptr<Surface> page_;
    int onPage_ = 0;      // frames on the page in progress
    int firstOnPage_ = 0; // the number of its first frame
    int lastOnPage_ = 0;
    std::vector<std::string> pages_;
};

} // namespace home
