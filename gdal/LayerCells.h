#pragma once

#include "gdal/CellSource.h"

#include "geodata/AnonymousMemory.h"

#include <memory>
#include <mutex>
#include <string>

class CRecordLayout;

// One height layer of a region file, decoded from the file by its record layout when it is first
// read: only that layer's words, so that a band costs the memory of its own values.
class CLayerCells : public CCellSource
{
public:
    CLayerCells(std::string path, std::shared_ptr<const CRecordLayout> layout, int layer)
        : m_path(std::move(path)), m_layout(std::move(layout)), m_layer(layer)
    {
    }

    GDALDataType GetType() const override { return GDT_Int16; }
    // Reads the file through GDAL's virtual files; a file that no longer reads is an error, and
    // the next read tries again.
    CPLErr Prepare() const override;
    void ReadRow(int x, int y, int step, int count, void* out) const override;

private:
    std::string m_path;
    std::shared_ptr<const CRecordLayout> m_layout;
    int m_layer;
    mutable std::mutex m_decoding;
    // The layer's cells row by row; set once, under m_decoding, and never changed after.
    mutable std::unique_ptr<CAnonymousMemory> m_cells;
};
