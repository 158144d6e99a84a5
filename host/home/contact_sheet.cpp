/*
 * Lays the frames of a run out as a grid on one reused page surface. The first Add fixes the
 * geometry through Plan, and each Add then draws a scaled frame and its captions into the next
 * cell. A full page goes to WritePage, which adds the header, cuts off unused space and records
 * the path. Finish has to follow the last Add, as it writes a partly filled page and lets the
 * surface go.
 */
#include "host/home/contact_sheet.h"

#include "host/common/text.h"
#include "host/home/host_system.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace home {

namespace {

const int kMargin = 6;
const int kLine = 14;
// Must match the lines Add draws: number, boot and time; the cause; the player.
const int kCaptionLines = 3;
const int kMostColumns = 6;
// Captions need this much room however narrow the screen is.
const int kLeastCellWidth = 160;
const COLORREF kSheetBackground = RGB(48, 48, 48);
const COLORREF kCaptionText = RGB(240, 240, 240);
const COLORREF kCaptionDim = RGB(170, 176, 184);
const COLORREF kHeaderText = RGB(255, 255, 255);

std::string PageName(std::size_t number) {
    return number == 1 ? "contact-sheet.png" : "contact-sheet-" + std::to_string(number) + ".png";
}

std::string ScaleText(PictureScale scale) {
    if (scale.down > 1) return "frames at 1/" + std::to_string(scale.down) + " size to fit the page";
    return "frames at " + std::to_string(scale.up) + "x";
}

} // namespace

ContactSheet::ContactSheet(const std::string& folder, const std::vector<std::string>& header, int zoom)
    : folder_(folder), header_(header), zoom_(zoom) {}

ContactSheet::~ContactSheet() = default;

void ContactSheet::Plan(int width, int height) {
    frameWidth_ = width;
    frameHeight_ = height;
    // The extra line is for the frame range that WritePage puts below the settings: 4 settings
    // give 5 * 14 + 6 = 76.
    headerHeight_ = static_cast<int>(header_.size() + 1) * kLine + kMargin;
    int captions = kCaptionLines * kLine;
    scale_ = FitScale(width, height, zoom_, kPageSide - headerHeight_ - captions - 3 * kMargin);
    cellWidth_ = std::max(scale_.Apply(width), kLeastCellWidth) + kMargin;
    cellHeight_ = scale_.Apply(height) + captions + kMargin;
    // With 4 settings and frames of 240 by 320 after scaling, cells are 246 by 368: 4090 / 246 =
    // 16 is held to 6 columns, and 4014 / 368 gives 10 rows. The lower bound of 1 keeps Add from
    // dividing by zero.
    columns_ = std::max(1, std::min(kMostColumns, (kPageSide - kMargin) / cellWidth_));
    rowsPerPage_ = std::max(1, (kPageSide - headerHeight_ - kMargin) / cellHeight_);
}

bool ContactSheet::Add(const FrameInfo& info, const Surface& screen, std::string* error) {
    // A zero width marks the layout as not yet planned.
    if (frameWidth_ == 0) Plan(screen.width(), screen.height());
    if (screen.width() != frameWidth_ || screen.height() != frameHeight_) {
        *error = "a frame of another size than the first";
        return false;
    }
    if (onPage_ == 0) {
        // One picture serves every page in turn.
        if (!page_)
            page_.reset(
                new Surface(columns_ * cellWidth_ + kMargin, headerHeight_ + rowsPerPage_ * cellHeight_ + kMargin));
        if (!page_->ok()) {
            *error = "cannot make a page of the contact sheet";
            return false;
        }
        RECT whole = {0, 0, page_->width(), page_->height()};
        page_->Fill(whole, kSheetBackground);
        firstOnPage_ = info.number;
    }
    int width = scale_.Apply(frameWidth_), height = scale_.Apply(frameHeight_);
    // Cells fill row by row: with 6 columns, the frame at index 8 lands in column 2 of row 1.
    int left = kMargin + (onPage_ % columns_) * cellWidth_;
    int top = headerHeight_ + (onPage_ / columns_) * cellHeight_;
    // Centres a frame narrower than the caption room: a width of 100 in a cell of 166 gets (166 -
    // 6 - 100) / 2 = 30.
    int inset = (cellWidth_ - kMargin - width) / 2;
    DrawScaled(screen.pixels(), frameWidth_, frameHeight_, scale_,
               page_->pixels() + static_cast<std::size_t>(top) * page_->width() + left + inset, page_->width());

    RECT caption = {left, top + height, left + cellWidth_ - kMargin, top + height + kLine};
    std::string first = "#" + std::to_string(info.number) + "  boot " + std::to_string(info.boot) + "  " +
                        std::to_string(info.at) + " ms";
    const UINT fit = DT_LEFT | DT_END_ELLIPSIS;
    page_->Text(Wide(first).c_str(), caption, kCaptionText, fit);
    OffsetRect(&caption, 0, kLine);
    page_->Text(Wide(info.cause).c_str(), caption, kCaptionText, fit);
    OffsetRect(&caption, 0, kLine);
    page_->Text(Wide(info.player).c_str(), caption, kCaptionDim, fit);
    lastOnPage_ = info.number;
    if (++onPage_ == columns_ * rowsPerPage_) return WritePage(error);
    return true;
}

bool ContactSheet::WritePage(std::string* error) {
    Surface* page = page_.get();
    int frames = onPage_;
    // Cleared before anything can fail, so the next Add starts a fresh page even after an error.
    onPage_ = 0;
    // A page that is not full is cut to its frames.
    int rows = (frames + columns_ - 1) / columns_;
    // Only a first page with a single row is narrowed to its frames; otherwise the full width
    // stays.
    int width = pages_.empty() && rows == 1 ? frames * cellWidth_ + kMargin : page->width();
    // Leaves the header at least 320 pixels, or the page width if that is less.
    width = std::max(width, std::min(page->width(), kLeastCellWidth * 2));
    int height = headerHeight_ + rows * cellHeight_ + kMargin;

    RECT line = {kMargin, kMargin / 2, width - kMargin, kMargin / 2 + kLine};
    for (const std::string& text : header_) {
        page->Text(Wide(text).c_str(), line, kHeaderText, DT_LEFT | DT_END_ELLIPSIS);
        OffsetRect(&line, 0, kLine);
    }
    std::string range = "frames " + std::to_string(firstOnPage_) + "-" + std::to_string(lastOnPage_) + ", page " +
                        std::to_string(pages_.size() + 1) + "; " + ScaleText(scale_);
    page->Text(Wide(range).c_str(), line, kCaptionDim, DT_LEFT | DT_END_ELLIPSIS);

    std::unique_ptr<Surface> cut;
    const Surface* written = page;
    if (width != page->width() || height != page->height()) {
        cut.reset(new Surface(width, height));
        if (!cut->ok()) {
            *error = "cannot make a page of the contact sheet";
            return false;
        }
        // Copied row by row because the two surfaces have different row lengths.
        for (int y = 0; y < height; ++y)
            std::memcpy(cut->pixels() + static_cast<std::size_t>(y) * width,
                        page->pixels() + static_cast<std::size_t>(y) * page->width(), sizeof(DWORD) * width);
        written = cut.get();
    }
    std::string path = (std::filesystem::path(folder_) / PageName(pages_.size() + 1)).string();
    if (!WritePng(written->bitmap(), path, error)) return false;
    // Recorded only once written, so a page that failed leaves its number to the next one.
    pages_.push_back(path);
    return true;
}

bool ContactSheet::Finish(std::string* error) {
    bool written = onPage_ == 0 || WritePage(error);
    page_.reset();
    return written;
}

} // namespace home
