// The pixel memory of bitmaps.
//
// A block that a bitmap gives back is kept for the next bitmap of about its
// size (a few blocks, each of bounded size), so that a bitmap made and
// deleted on every paint costs neither a fresh mapping from the system nor
// the page faults of touching it, whatever the C library's allocator would
// have done with a block that large.
#pragma once

#include "gdi/values.h"

#include <cstddef>

namespace ce::gdi {

class PixelStore {
public:
    PixelStore() = default;
    // Room for `count` pixels, all black; throws std::bad_alloc when the
    // memory cannot be had.
    explicit PixelStore(std::size_t count);
    ~PixelStore();
    PixelStore(PixelStore&& other) noexcept;
    PixelStore& operator=(PixelStore&& other) noexcept;
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

    Pixel* data() const { return pixels_; }
    std::size_t size() const { return size_; }
    Pixel& operator[](std::size_t i) const { return pixels_[i]; }

private:
    void GiveBack();

    Pixel* pixels_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace ce::gdi
