#pragma once

#include "imaging/Hillshade.h"
#include "imaging/LayerRenderer.h"

// What a world's picture shows of each region, as a region's picture shows it: a height layer
// (0..7) or the block kinds (RENDER_BLOCK_KINDS), or the relief shading of the layer; its grey
// stretched over the values of the whole world, and in grey or the relief tint.
struct WorldStyle
{
    int layer = 0;
    bool hillshade = false;
    HillshadeLight light;
    bool enhanced = false;
    bool reliefPalette = false;
    // With the relief shading and the relief palette: the layer's own picture in the relief tint
    // is kept beside the shading, for a window that lights the one by the other, as the region
    // view's Colour relief with Relief shading does.
    bool litTint = false;

    // The colour relief: the layer's heights coloured by the relief tint, as the region view
    // colours them, lit by the shading where both are asked for (litTint); the block kinds, and
    // a shading without litTint, stay grey.
    bool TintsHeights() const { return reliefPalette && layer >= 0 && (!hillshade || litTint); }
};
