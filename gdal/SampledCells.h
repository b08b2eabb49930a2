#pragma once

#include "gdal/CellSource.h"

#include <memory>
#include <optional>

// The reads of a band whose pixel (c, r) is cell (c * step, r * step) of a source: the full band
// at step 1, an overview at step 2 .. 256, as the viewer's zoom samples the grid.
class CSampledCells
{
public:
    CSampledCells(std::shared_ptr<const CCellSource> source, int step)
        : m_source(std::move(source)), m_step(step)
    {
    }

    const CCellSource& GetSource() const { return *m_source; }
    const std::shared_ptr<const CCellSource>& GetSharedSource() const { return m_source; }
    int GetStep() const { return m_step; }
    // Pixels a side.
    int GetSize() const;
    // Block row `blockY`: one whole row of pixels.
    CPLErr ReadBlock(int blockY, void* data) const;
    // A read of a window at its own size, copied straight from the source into the caller's
    // buffer in any type and spacing; none for a read that GDAL must resample or a write, which
    // go GDAL's own way.
    std::optional<CPLErr> ReadWindow(GDALRWFlag rw, int x, int y, int width, int height, void* data,
                                     int bufWidth, int bufHeight, GDALDataType bufType,
                                     GSpacing pixelSpace, GSpacing lineSpace) const;

private:
    std::shared_ptr<const CCellSource> m_source;
    int m_step;
};
