/*
 * Serves one grid layer to GDAL as a band whose blocks are single rows, each copied from memory
 * that the dataset owns.
 */
#include "gdal/VelmoraBand.h"

#include "geodata/GeoGrid.h"

#include <cstring>

CVelmoraBand::CVelmoraBand(GDALDataset* dataset, int band, GDALDataType type, const void* cells,
                           const char* description)
    : m_cells(cells), m_cellBytes(GDALGetDataTypeSizeBytes(type))
{
    poDS = dataset;
    nBand = band;
    eDataType = type;
    nRasterXSize = CGeoGrid::GRID_SIZE;
    nRasterYSize = CGeoGrid::GRID_SIZE;
    nBlockXSize = CGeoGrid::GRID_SIZE;
    nBlockYSize = 1;
    GDALRasterBand::SetDescription(description);
}

CPLErr CVelmoraBand::IReadBlock(int, int blockY, void* data)
{
    const std::size_t rowBytes = static_cast<std::size_t>(CGeoGrid::GRID_SIZE) * m_cellBytes;
    // Block number and row number are the same: in an Int16 band, block 3 starts 3 * 4096 = 12288
    // bytes in.
    std::memcpy(data, static_cast<const char*>(m_cells) + blockY * rowBytes, rowBytes);
    return CE_None;
}
