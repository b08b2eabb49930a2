/*
 * Decodes one layer of a region file into memory once and then copies rows out of it, whole or
 * every step-th cell; Prepare must have returned CE_None before ReadRow, which takes no lock and
 * does not check for the buffer.
 */
#include "gdal/LayerCells.h"

#include "base/ArchiveException.h"
#include "base/Exception.h"
#include "gdal/VsiFile.h"
#include "geodata/GeoFileLoader.h"
#include "geodata/GeoGrid.h"
#include "geodata/RecordLayout.h"

#include <algorithm>
#include <new>

CPLErr CLayerCells::Prepare() const
{
    std::lock_guard lock(m_decoding);
    if (m_cells)
        return CE_None;
    try
    {
        auto cells = std::make_unique<CAnonymousMemory>(CGeoGrid::LAYER_BYTES);
        CVsiFile file;
        CFileException error;
        if (!file.Open(m_path, CFile::modeRead, &error))
            throw error;
        const auto decode = [&](CArchive& ar)
        { m_layout->DecodeLayer(ar, m_layer, static_cast<short*>(cells->Data())); };
        // A file emptied since the open no longer holds the records.
        if (CGeoFileLoader::Load(file, decode, CVsiFile::LOAD_BUFFER_SIZE) == 0)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        // Moved in only after a complete decode, so a failure leaves m_cells empty and a later
        // call starts over.
        m_cells = std::move(cells);
        return CE_None;
    }
    catch (const CException& e)
    {
        CPLError(CE_Failure, CPLE_FileIO, "%s", CGeoFileLoader::ErrorText(m_path, e).c_str());
    }
    catch (const std::bad_alloc&)
    {
        CPLError(CE_Failure, CPLE_OutOfMemory, "Not enough memory to read %s", m_path.c_str());
    }
    return CE_Failure;
}

void CLayerCells::ReadRow(int x, int y, int step, int count, void* out) const
{
    // Rows lie end to end: with 2048 cells a side, x 3 of y 2 is cell 4099.
    const short* cell = static_cast<const short*>(m_cells->Data()) + y * CGeoGrid::GRID_SIZE + x;
    auto* value = static_cast<short*>(out);
    if (step == 1)
    {
        std::copy_n(cell, count, value);
        return;
    }
    for (const short* end = value + count; value != end; ++value, cell += step)
        *value = *cell;
}
