// A frame enlarged or reduced by a whole factor for the contact sheet and
// the animation: `up` copies each pixel into an up x up block, `down`
// averages each down x down block (at most one of them is above 1).
#pragma once

#include <windows.h>

namespace home {

struct PictureScale {
    int up = 1;
    int down = 1;
    int Apply(int length) const { return (length * up + down - 1) / down; }
};

// The largest enlargement up to `zoom`, or else the least reduction, that
// makes `width` x `height` fit into `most` x `most` pixels.
PictureScale FitScale(int width, int height, int zoom, int most);

// `from` (width x height, rows from the top) scaled into `to`, whose rows
// are `stride` pixels apart.
void DrawScaled(const DWORD* from, int width, int height, PictureScale scale, DWORD* to, int stride);

} // namespace home
