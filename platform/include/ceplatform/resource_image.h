// The in-memory form of a module's resources on this platform.
//
// The build-time resource compiler (tools/ceres) turns a resource script into
// one CeResourceImage, linked into the module under the exported name
// CeModuleResources. LoadStringW and LoadBitmapW find it through the module's
// handle.
#pragma once

#include <cstdint>

// Strings are kept as the device keeps them: in blocks of 16 consecutive ids
// (block n holds ids 16n-16 .. 16n-1), each string a 16-bit length followed by
// that many UTF-16 units, without terminator. An absent id has length 0.
struct CeStringBlock {
    std::uint32_t blockId; // id / 16 + 1
    const char16_t* data;  // the 16 counted strings, one after another
    std::uint32_t units;   // units in data
};

// A bitmap resource: a BITMAPINFOHEADER, its colour table and its pixels, as
// in a BMP file without the file header.
struct CeBitmapResource {
    std::uint32_t id;
    const std::uint8_t* dib;
    std::uint32_t size;
};

struct CeResourceImage {
    std::uint32_t magic; // kCeResourceMagic
    std::uint32_t stringBlockCount;
    const CeStringBlock* stringBlocks;
    std::uint32_t bitmapCount;
    const CeBitmapResource* bitmaps;
};

constexpr std::uint32_t kCeResourceMagic = 0x53524543; // "CERS"

#define CE_RESOURCE_SYMBOL "CeModuleResources"
