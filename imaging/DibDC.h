#pragma once

struct CDibSection;

// A scratch drawing surface of the picture layer: the picture selected into it, if any. The
// pool keeps a few of them so that painting and colour-table work need not make new ones.
struct CDibDC
{
    CDibSection* selected = nullptr;
};
