#pragma once

#include "imaging/Hillshade.h"

// How a picture of heights is shown: the zoom divisor, the enhanced view, and the two modes of a
// height layer, relief shading and colour relief, alone or together (the block-kind map shows in
// grey whatever they say).
struct PictureModes
{
    // 1, 2, 4 or 8: IsPictureZoom.
    int zoom = 1;
    bool enhanced = false;
    bool shading = false;
    bool colourRelief = false;
    HillshadeLight light;
};

// The zoom divisors a region's picture is made at: every zoom-th cell of every zoom-th row.
constexpr bool IsPictureZoom(int zoom)
{
    return zoom == 1 || zoom == 2 || zoom == 4 || zoom == 8;
}

// Calls zoomed.template operator()<Zoom>() for a picture zoom (IsPictureZoom), so that the walk
// it makes over the cells has its step as a constant; another zoom calls nothing.
template <class Zoomed> void WithPictureZoom(int zoom, const Zoomed& zoomed)
{
    switch (zoom)
    {
    case 1:
        return zoomed.template operator()<1>();
    case 2:
        return zoomed.template operator()<2>();
    case 4:
        return zoomed.template operator()<4>();
    case 8:
        return zoomed.template operator()<8>();
    }
}
