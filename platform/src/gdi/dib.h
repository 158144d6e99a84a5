// Device-independent bitmaps as resources and BMP files carry them.
#pragma once

#include "gdi/objects.h"

#include <cstddef>
#include <cstdint>

namespace ce::gdi {

// A bitmap in the device's format (32 bits a pixel, palette applied) from a
// packed DIB: a BITMAPINFOHEADER (or a larger version of it), its masks or
// colour table, and its rows. Takes 1, 4, 8, 16, 24 and 32 bits a pixel,
// BI_RGB or BI_BITFIELDS. Null with ERROR_INVALID_DATA for a damaged or
// truncated DIB, ERROR_NOT_SUPPORTED for compressed ones.
std::unique_ptr<Bitmap> DecodeDib(const std::uint8_t* data, std::size_t size);

} // namespace ce::gdi
