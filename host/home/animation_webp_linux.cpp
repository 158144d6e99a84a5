// The animation as animated WebP, lossless, through libwebp's animation
// encoder.
#include "host/home/animation.h"

#include "host/common/guarded_file.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <filesystem>
#include <vector>

namespace home {

namespace {

// The encoder is started by the first Add, because the canvas size is known only then; Finish
// tells from its absence that no frame came.
class WebPAnimation : public Animation {
public:
    explicit WebPAnimation(const std::string& folder)
        : path_((std::filesystem::path(folder) / "animation.webp").string()) {}
    ~WebPAnimation() override {
        if (encoder_) WebPAnimEncoderDelete(encoder_);
    }

    bool Add(const FrameInfo& info, const Surface& screen, PictureScale scale, std::string* error) override {
        // A frame past the limit is counted but reported as success, since PngFolder drops the
        // whole animation when Add returns false.
        if (frames_ >= kMostFrames) {
            ++left_;
            return true;
        }
        int width = scale.Apply(screen.width()), height = scale.Apply(screen.height());
        if (encoder_ && (width != width_ || height != height_))
            return Fail("a frame of another size than the first", error);
        if (!encoder_) {
            WebPAnimEncoderOptions options;
            if (!WebPAnimEncoderOptionsInit(&options)) return Fail("the WebP library is of another version", error);
            // Zero means that the animation repeats without end.
            options.anim_params.loop_count = 0;
            options.anim_params.bgcolor = 0xFF000000;
            encoder_ = WebPAnimEncoderNew(width, height, &options);
            if (!encoder_) return Fail("the WebP animation encoder cannot start", error);
            width_ = width;
            height_ = height;
        }
        // Shown from the emulated time of its event, but after the frame
        // before it has had its least time.
        shown_ =
            frames_ == 0 ? 0 : std::max<long long>(shown_ + kLeastShown, static_cast<long long>(info.at) - origin_);
        // The first frame's time is the zero point for the rest. Frames at 1000, 1000 and 1500 ms
        // are shown at 0, max(300, 0) = 300 and max(600, 500) = 600.
        if (frames_ == 0) origin_ = info.at;
        pixels_.resize(static_cast<std::size_t>(width) * height);
        DrawScaled(screen.pixels(), screen.width(), screen.height(), scale, pixels_.data(), width);
        for (DWORD& pixel : pixels_) pixel |= 0xFF000000; // ARGB, opaque

        WebPConfig config;
        WebPPicture picture;
        // Both calls return 0 when the header and the library disagree on their interface version.
        if (!WebPConfigInit(&config) || !WebPPictureInit(&picture))
            return Fail("the WebP library is of another version", error);
        // With lossless set, quality governs the compression effort and not the loss of detail.
        config.lossless = 1;
        config.method = 1;
        config.quality = 50;
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        // The picture points into pixels_ instead of owning memory, so the buffer must stay as it
        // is until WebPAnimEncoderAdd returns.
        picture.argb = reinterpret_cast<uint32_t*>(pixels_.data());
        picture.argb_stride = width;
        bool added = WebPAnimEncoderAdd(encoder_, &picture, static_cast<int>(shown_), &config) != 0;
        if (!added)
            return Fail(std::string("cannot add a frame to the animation: ") + WebPAnimEncoderGetError(encoder_),
                        error);
        ++frames_;
        return true;
    }

    bool Finish(std::string* where, std::string* error) override {
        if (!encoder_) {
            error->clear();
            return false;
        }
        WebPData data;
        WebPDataInit(&data);
        // The null picture adds no frame; its timestamp ends the last one. With the last frame
        // shown at 600, it ends at 2600.
        bool made = WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(shown_ + kLastShown), nullptr) &&
                    WebPAnimEncoderAssemble(encoder_, &data);
        if (!made) return Fail(std::string("cannot make the animation: ") + WebPAnimEncoderGetError(encoder_), error);
        bool written = Write(data, error);
        // The assembled bytes belong to this method and are freed whether or not the write
        // succeeded, but only after Write has copied them.
        WebPDataClear(&data);
        if (written) *where = path_;
        return written;
    }

    int left() const override { return left_; }

private:
    static bool Fail(const std::string& message, std::string* error) {
        *error = message;
        return false;
    }

    // Moved into place whole, as every file the emulator writes.
    bool Write(const WebPData& data, std::string* error) {
        const std::string bytes(reinterpret_cast<const char*>(data.bytes), data.size);
        return guarded::WriteBeside(path_, bytes, error, 0644);
    }

    std::string path_;
    WebPAnimEncoder* encoder_ = nullptr;
    int width_ = 0, height_ = 0;
    int frames_ = 0;
    int left_ = 0;
    DWORD origin_ = 0;
    // In milliseconds from the first frame. It grows by at least kLeastShown a frame, which keeps
    // the timestamps in the rising order the encoder needs.
    long long shown_ = 0;
    std::vector<DWORD> pixels_;
};

} // namespace

// Does not return null here and leaves the reason untouched; a failing encoder shows up in the
// first Add.
std::unique_ptr<Animation> Animation::Make(const std::string& folder, std::string*) {
    return std::unique_ptr<Animation>(new WebPAnimation(folder));
}

} // namespace home
