// Opens arbitrary bytes through GDAL as a region file and reads every dataset that it offers, as
// a GIS client would: the dataset, then each of its subdatasets, each band in full and in part,
// at full and at reduced resolution. Only GDAL's public interface is used, so that the driver's
// inside may change. An input is the start of a region: the rest of the file is zero bytes,
// which read as flat blocks, so that a short input still opens as a whole region.

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" void GDALRegister_Velmora();

namespace
{
constexpr int GRID_SIZE = 2048;
// The header, and the smallest record (a flat block of three words) for each of the 65,536
// blocks, whatever the input's records took.
constexpr std::size_t TAIL_BYTES = 18 + 65536 * 6;
constexpr char FILE_NAME[] = "/vsimem/fuzz/region.dat";

// A few reads that cover the driver's paths: a window at full resolution, and the whole band
// shrunk, which reads rows far apart.
void ReadBand(GDALRasterBandH band)
{
    std::vector<std::int16_t> window(64 * 64);
    CPL_IGNORE_RET_VAL(
        GDALRasterIO(band, GF_Read, 1000, 1990, 64, 58, window.data(), 64, 58, GDT_Int16, 0, 0));
    std::vector<std::int16_t> shrunk(128 * 128);
    CPL_IGNORE_RET_VAL(GDALRasterIO(band, GF_Read, 0, 0, GRID_SIZE, GRID_SIZE, shrunk.data(), 128,
                                    128, GDT_Int16, 0, 0));
    int valid = 0;
    CPL_IGNORE_RET_VAL(GDALGetRasterNoDataValue(band, &valid));
    CPL_IGNORE_RET_VAL(GDALGetDescription(band));
}

// Reads every band of the dataset of that name; returns the names of its subdatasets.
std::vector<std::string> ReadDataset(const char* name)
{
    std::vector<std::string> subdatasets;
    GDALDatasetH dataset = GDALOpen(name, GA_ReadOnly);
    if (!dataset)
        return subdatasets;
    if (GDALGetRasterXSize(dataset) != GRID_SIZE || GDALGetRasterYSize(dataset) != GRID_SIZE)
        __builtin_trap();
    double transform[6];
    CPL_IGNORE_RET_VAL(GDALGetGeoTransform(dataset, transform));
    CPL_IGNORE_RET_VAL(GDALGetMetadata(dataset, nullptr));
    for (int i = 1; i <= GDALGetRasterCount(dataset); ++i)
        ReadBand(GDALGetRasterBand(dataset, i));
    for (char** item = GDALGetMetadata(dataset, "SUBDATASETS"); item && *item; ++item)
    {
        char* key = nullptr;
        const char* value = CPLParseNameValue(*item, &key);
        if (key && value && std::strstr(key, "_NAME"))
            subdatasets.emplace_back(value);
        CPLFree(key);
    }
    GDALClose(dataset);
    return subdatasets;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CPLSetErrorHandler(CPLQuietErrorHandler);
    GDALRegister_Velmora();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<GByte> bytes(data, data + size);
    bytes.resize(size + TAIL_BYTES);
    VSIFCloseL(VSIFileFromMemBuffer(FILE_NAME, bytes.data(), bytes.size(), FALSE));
    for (const std::string& name : ReadDataset(FILE_NAME))
        ReadDataset(name.c_str());
    VSIUnlink(FILE_NAME);
    return 0;
}
