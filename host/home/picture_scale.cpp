/*
 * Chooses a whole-number scale that fits a picture into a square limit, then redraws its pixels at
 * that scale. DrawScaled takes its output size from Apply, so the caller has to size `to` with the
 * same call.
 */
#include "host/home/picture_scale.h"

#include <algorithm>

namespace home {

// Reduction is tried only once `up` is down to 1. Apply rounds up, so 1000 pixels into 300 need
// `down` 4 (250), as 3 gives 334. `most` must be at least 1.
PictureScale FitScale(int width, int height, int zoom, int most) {
    PictureScale scale;
    for (scale.up = std::max(zoom, 1); scale.up > 1; --scale.up)
        if (scale.Apply(width) <= most && scale.Apply(height) <= most) return scale;
    while (scale.Apply(width) > most || scale.Apply(height) > most) ++scale.down;
    return scale;
}

void DrawScaled(const DWORD* from, int width, int height, PictureScale scale, DWORD* to, int stride) {
    int outWidth = scale.Apply(width), outHeight = scale.Apply(height);
    for (int y = 0; y < outHeight; ++y) {
        DWORD* line = to + static_cast<std::size_t>(y) * stride;
        if (scale.down == 1) {
            const DWORD* source = from + static_cast<std::size_t>(y / scale.up) * width;
            for (int x = 0; x < outWidth; ++x) line[x] = source[x / scale.up] & 0xFFFFFF;
            continue;
        }
        // Blocks at the edge may be cut short: at width 10 and `down` 4 the third has two columns,
        // so the sums are divided by the pixels counted.
        int top = y * scale.down, bottom = std::min(top + scale.down, height);
        for (int x = 0; x < outWidth; ++x) {
            int left = x * scale.down, right = std::min(left + scale.down, width);
            unsigned long sum[3] = {0, 0, 0}, count = 0;
            for (int sy = top; sy < bottom; ++sy)
                for (int sx = left; sx < right; ++sx) {
                    DWORD pixel = from[static_cast<std::size_t>(sy) * width + sx];
                    sum[0] += pixel >> 16 & 0xFF;
                    sum[1] += pixel >> 8 & 0xFF;
                    sum[2] += pixel & 0xFF;
                    ++count;
                }
            line[x] = (sum[0] / count) << 16 | (sum[1] / count) << 8 | sum[2] / count;
        }
    }
}

} // namespace home
