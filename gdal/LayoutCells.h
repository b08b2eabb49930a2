#pragma once

#include "gdal/CellSource.h"

#include <memory>

class CRecordLayout;

// The cells that a region's record layout tells without decoding a height: each cell's block
// kind (BLOCK_FLAT, BLOCK_COMPLEX, BLOCK_MULTILAYER), or whether it holds a value in a layer
// (255) or not (0), the mask of that layer.
class CLayoutCells : public CCellSource
{
public:
    static constexpr int KINDS = -1;

    // `layer` 0..7 for that layer's mask, or KINDS.
    CLayoutCells(std::shared_ptr<const CRecordLayout> layout, int layer)
        : m_layout(std::move(layout)), m_layer(layer)
    {
    }

    GDALDataType GetType() const override { return GDT_Byte; }
    void ReadRow(int x, int y, int step, int count, void* out) const override;

private:
    std::shared_ptr<const CRecordLayout> m_layout;
    int m_layer;
};
