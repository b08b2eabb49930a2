#pragma once

#include "gdal/CellSource.h"

#include "geodata/GeoGrid.h"

#include <memory>
#include <mutex>
#include <string>

// One height layer of a region file, decoded from the file when it is first read: only that
// layer, so that a band costs the memory of its own values.
class CLayerCells : public CCellSource
{
public:
    CLayerCells(std::string path, int layer) : m_path(std::move(path)), m_layer(layer) {}

    GDALDataType GetType() const override { return GDT_Int16; }
    // Reads the file through GDAL's virtual files; a file that no longer reads is an error, and
    // the next read tries again.
    CPLErr Prepare() const override;
    void ReadRow(int x, int y, int step, int count, void* out) const override;

private:
    std::string m_path;
    int m_layer;
    mutable std::mutex m_decoding;
    // Set once, under m_decoding, and never changed after.
    mutable std::unique_ptr<CGeoGrid> m_grid;
};
