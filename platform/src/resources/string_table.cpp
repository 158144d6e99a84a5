/*
 * Finds a string by computing which block of sixteen holds its id, then stepping over the
 * length-prefixed strings before it.
 */
#include "resources/string_table.h"

namespace ce::resources {

StringResource FindString(const CeResourceImage& image, std::uint32_t id) {
    if (image.stringBlockCount == 0 || !image.stringBlocks) return {StringLookup::NoStringTable, {}};
    id &= 0xFFFF;
    // Id 35 gives block 3 and, in the loop, index 3.
    const std::uint32_t blockId = id / 16 + 1;
    for (std::uint32_t b = 0; b < image.stringBlockCount; ++b) {
        const CeStringBlock& block = image.stringBlocks[b];
        if (block.blockId != blockId || !block.data) continue;
        std::uint32_t pos = 0;
        for (std::uint32_t index = 0; pos < block.units; ++index) {
            std::uint32_t length = block.data[pos];
            // Cannot wrap: the loop condition keeps pos below block.units.
            if (length > block.units - pos - 1) break;
            if (index == id % 16) return {StringLookup::Found, {block.data + pos + 1, length}};
            pos += 1 + length;
        }
        break;
    }
    return {StringLookup::NoSuchBlock, {}};
}

} // namespace ce::resources
