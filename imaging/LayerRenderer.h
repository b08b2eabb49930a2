#pragma once

#include "base/Types.h"

class CProgressScope;
struct HeightSource;

// The selection that shows the map of block kinds instead of a height layer.
constexpr int RENDER_BLOCK_KINDS = -1;

// Maps the window 0x3FFF..0xBFFF of biased heights (0..65535) linearly onto 0..0xFFFF and
// saturates outside it, doubling the contrast around the middle.
WORD StretchHeightWindow(int v);

// The grey byte that a cell of block kind `kind` with height h shows in layer 0..7, as
// RenderLayer writes it.
BYTE LayerCellPixel(int layer, BYTE kind, short h);

// Fills the picture whose top row is topRow with one grey byte per zoom-th cell of every
// zoom-th row of the source: a layer 0..7, or RENDER_BLOCK_KINDS. zoom is 1, 2, 4 or 8; the
// picture has room for GRID_SIZE / zoom rows of as many pixels. Reports each row's start to
// progress.
void RenderLayer(const HeightSource& source, int zoom, BYTE* topRow, int pitch,
                 CProgressScope& progress);

// The same pixels for `count` cells `step` apart along a row, from the first cell's height in
// the layer (0..7; unread for RENDER_BLOCK_KINDS) and its kind: for pictures made from parts of a
// grid, such as the strips of a load.
void RenderCells(const short* heights, const BYTE* kinds, int layer, int step, int count,
                 BYTE* out);
