#pragma once

class CDibImage;
class CGeoGrid;

// Builds, or rebuilds in place, the 8-bit picture of one layer (0..7) or of the block-kind map
// (RENDER_BLOCK_KINDS) at zoom 1, 2, 4 or 8: 2048 / zoom pixels square, pixel (c, r) showing
// cell (c * zoom, r * zoom). The picture is made anew only when its size changes. Its colour
// table becomes the plain grey ramp, or, when enhanced is set and a picture already existed,
// that picture's own table, carried over unchanged. False, and the picture null, when no
// picture could be made. Throws std::invalid_argument for another zoom or selection.
bool BuildLayerPicture(CDibImage& image, const CGeoGrid& grid, int layer, int zoom, bool enhanced);
