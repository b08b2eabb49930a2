#pragma once

class CDibImage;
struct HeightSource;

// Builds, or rebuilds in place, the 8-bit grey picture of the source's layer or block-kind map at
// zoom 1, 2, 4 or 8: 2048 / zoom pixels square, pixel (c, r) showing
// cell (c * zoom, r * zoom). The picture is made anew only when its size changes. Its colour
// table becomes the plain grey ramp, or, when enhanced is set and a picture already existed,
// that picture's own table, carried over unchanged. False, and the picture null, when no
// picture could be made. Throws std::invalid_argument for another zoom.
bool BuildLayerPicture(CDibImage& image, const HeightSource& source, int zoom, bool enhanced);

// Makes image an 8-bit picture of 2048 / zoom pixels square, anew (zeroed, its table all zero)
// only when it is null or of another size. False, and the picture null, when it cannot be made.
bool MakeZoomPicture(CDibImage& image, int zoom);
