#include "gdi/pixel_store.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace ce::gdi {

namespace {

// Kept blocks: at most four, none larger than 4 MiB (a surface of 1024 x
// 1024). A block serves a bitmap that needs at least half of it.
constexpr std::size_t kKeptBlocks = 4;
constexpr std::size_t kLargestKept = (std::size_t(4) << 20) / sizeof(Pixel);

struct Block {
    Pixel* pixels = nullptr;
    std::size_t capacity = 0;
};

struct Cache {
    std::mutex lock;
    std::array<Block, kKeptBlocks> blocks{};

    // The smallest kept block that fits `count`, taken out of the cache.
    Block Take(std::size_t count) {
        std::lock_guard<std::mutex> hold(lock);
        Block* best = nullptr;
        for (Block& b : blocks)
            if (b.pixels && b.capacity >= count && b.capacity / 2 <= count && (!best || b.capacity < best->capacity))
                best = &b;
        if (!best) return {};
        return std::exchange(*best, Block{});
    }

    // Keeps a block, in place of the smallest kept one if the cache is full;
    // answers the block that is not kept, for the allocator.
    Block Keep(Block block) {
        if (block.capacity > kLargestKept) return block;
        std::lock_guard<std::mutex> hold(lock);
        Block* slot = &blocks[0];
        for (Block& b : blocks) {
            if (!b.pixels) {
                slot = &b;
                break;
            }
            if (b.capacity < slot->capacity) slot = &b;
        }
        if (slot->pixels && slot->capacity > block.capacity) return block;
        return std::exchange(*slot, block);
    }
};

// Never destroyed: bitmaps of static objects may go after it would.
Cache& TheCache() {
    static Cache* cache = new Cache;
    return *cache;
}

} // namespace

PixelStore::PixelStore(std::size_t count) : size_(count) {
    if (count == 0) return;
    Block block = TheCache().Take(count);
    if (!block.pixels) {
        if (count > SIZE_MAX / sizeof(Pixel)) throw std::bad_alloc();
        block.pixels = static_cast<Pixel*>(std::malloc(count * sizeof(Pixel)));
        if (!block.pixels) throw std::bad_alloc();
        block.capacity = count;
    }
    pixels_ = block.pixels;
    capacity_ = block.capacity;
}

PixelStore::~PixelStore() { GiveBack(); }

PixelStore::PixelStore(PixelStore&& other) noexcept
    : pixels_(std::exchange(other.pixels_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PixelStore& PixelStore::operator=(PixelStore&& other) noexcept {
    if (this != &other) {
        GiveBack();
        pixels_ = std::exchange(other.pixels_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void PixelStore::GiveBack() {
    if (!pixels_) return;
    std::free(TheCache().Keep({pixels_, capacity_}).pixels);
    pixels_ = nullptr;
    size_ = capacity_ = 0;
}

} // namespace ce::gdi
