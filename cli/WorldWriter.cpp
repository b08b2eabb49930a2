/*
 * Writes a world as a VRT, which is XML that points to the region files, or encodes a drawn
 * picture as PNG or cloud-optimised GeoTIFF. VrtText builds its tree with GDAL's XML functions and
 * needs no drivers. EncodePicture registers the drivers, reads the colour table and asks LightTint
 * whether a lit RGB image must stand in for the table's colours. EncodePng then packs pixels and
 * alpha for CPngWriter, while EncodeCog fills an in-memory dataset with a mask and copies it
 * through the COG driver.
 */
#include "cli/WorldWriter.h"

#include "base/FullPath.h"
#include "cli/PngWriter.h"

#include "geodata/GeoGrid.h"
#include "geodata/VelmoraName.h"
#include "imaging/LayerRenderer.h"
#include "imaging/LitTint.h"
#include "imaging/RgbImage.h"
#include "imaging/WorldPicture.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_vsi.h>
#include <gdal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace
{
constexpr int GRID = CGeoGrid::GRID_SIZE;
constexpr int COLOURS = 256;
constexpr BYTE OPAQUE = 255;

// Owns a tree by its root: destroying the root frees the nodes below it, so the plain child
// pointers used while building need no freeing.
struct XmlDeleter
{
    void operator()(CPLXMLNode* node) const { CPLDestroyXMLNode(node); }
};
using XmlTree = std::unique_ptr<CPLXMLNode, XmlDeleter>;

// GDAL's dataset handle is a void pointer, hence unique_ptr<void>. Closing also writes out what is
// still pending, which EncodeWith relies on.
struct DatasetCloser
{
    void operator()(void* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

// Source and destination rectangles are both GRID by GRID, so cells are carried over one to one
// without resampling.
void AddRect(CPLXMLNode* source, const char* name, int x, int y)
{
    CPLXMLNode* rect = CPLCreateXMLNode(source, CXT_Element, name);
    CPLAddXMLAttributeAndValue(rect, "xOff", std::to_string(x).c_str());
    CPLAddXMLAttributeAndValue(rect, "yOff", std::to_string(y).c_str());
    CPLAddXMLAttributeAndValue(rect, "xSize", std::to_string(GRID).c_str());
    CPLAddXMLAttributeAndValue(rect, "ySize", std::to_string(GRID).c_str());
}

// One region's cells at its place; its size and type are given, so that GDAL opens the region
// only when its cells are read.
void AddSource(CPLXMLNode* band, const std::string& name, const char* sourceBand,
               const char* dataType, int x, int y)
{
    CPLXMLNode* source = CPLCreateXMLNode(band, CXT_Element, "SimpleSource");
    CPLXMLNode* file = CPLCreateXMLElementAndValue(source, "SourceFilename", name.c_str());
    // The name is used as it stands and not resolved against the VRT's folder; SourceName makes it
    // from an absolute path.
    CPLAddXMLAttributeAndValue(file, "relativeToVRT", "0");
    CPLCreateXMLElementAndValue(source, "SourceBand", sourceBand);
    CPLXMLNode* properties = CPLCreateXMLNode(source, CXT_Element, "SourceProperties");
    CPLAddXMLAttributeAndValue(properties, "RasterXSize", std::to_string(GRID).c_str());
    CPLAddXMLAttributeAndValue(properties, "RasterYSize", std::to_string(GRID).c_str());
    CPLAddXMLAttributeAndValue(properties, "DataType", dataType);
    AddRect(source, "SrcRect", 0, 0);
    AddRect(source, "DstRect", x, y);
}

// Writes whole numbers, "1" where std::to_string of the double would give "1.000000". A fraction
// would be cut off, so this suits only transforms in whole units, such as the one at full
// resolution that VrtText passes.
std::string GeoTransformText(const std::array<double, 6>& transform)
{
    std::string text;
    for (const double value : transform)
        text += (text.empty() ? "" : ", ") + std::to_string(static_cast<long long>(value));
    return text;
}

// Turns a region's path and the selection into the name that GDAL is to open. RENDER_BLOCK_KINDS
// is tested first, 0 means the height map, and any other value is passed on as the layer's number.
std::string SourceName(const std::string& path, int selection)
{
    const std::string absolute = AfxFullPath(path);
    if (selection == RENDER_BLOCK_KINDS)
        return CVelmoraName::Format(absolute, CVelmoraName::View::Kinds);
    if (selection == 0)
        return CVelmoraName::Format(absolute, CVelmoraName::View::HeightMap);
    return CVelmoraName::Format(absolute, CVelmoraName::View::Layer, selection);
}

bool IsGreyTable(const std::array<RGBQUAD, COLOURS>& table)
{
    return std::all_of(table.begin(), table.end(),
                       [](const RGBQUAD& entry) {
                           return entry.rgbRed == entry.rgbGreen && entry.rgbGreen == entry.rgbBlue;
                       });
}

// Takes GDAL's last error, so it must be called straight after the call that failed, before
// another one changes the message. Without a message the text is `what` alone.
void ThrowGdalError(const char* what)
{
    const char* message = CPLGetLastErrorMsg();
    throw std::runtime_error(std::string(what) +
                             (message && *message ? ": " + std::string(message) : std::string()));
}

// An in-memory dataset of the picture's size with `bands` bands of bytes.
Dataset MakeMemoryDataset(const CWorldPicture& picture, int bands)
{
    // The driver is found only once RegisterDrivers has run, which EncodePicture sees to.
    GDALDriverH memory = GDALGetDriverByName("MEM");
    const CDibImage& image = picture.GetImage();
    Dataset dataset(
        GDALCreate(memory, "", image.GetWidth(), image.GetHeight(), bands, GDT_Byte, nullptr));
    if (!dataset)
        ThrowGdalError("the picture cannot be made");
    return dataset;
}

void WriteRow(GDALRasterBandH band, int row, std::vector<BYTE>& pixels)
{
    // The buffer's size is the row's width, so `pixels` must hold exactly one row of the band. The
    // two zeros at the end mean tightly packed bytes.
    if (GDALRasterIO(band, GF_Write, 0, row, static_cast<int>(pixels.size()), 1, pixels.data(),
                     static_cast<int>(pixels.size()), 1, GDT_Byte, 0, 0) != CE_None)
        ThrowGdalError("the picture cannot be made");
}

// What a band holds of a pixel: its value, or one channel of its colour.
enum class Channel
{
    VALUE,
    // The three colours must stay consecutive and in this order, since LitChannelOf turns them
    // into byte offsets.
    RED,
    GREEN,
    BLUE,
};

struct BandOf
{
    GDALRasterBandH band;
    Channel channel;
};

BYTE ChannelOf(BYTE value, Channel channel, const std::array<RGBQUAD, COLOURS>& table)
{
    switch (channel)
    {
    case Channel::VALUE:
        return value;
    case Channel::RED:
        return table[value].rgbRed;
    case Channel::GREEN:
        return table[value].rgbGreen;
    case Channel::BLUE:
        return table[value].rgbBlue;
    }
    return value;
}

// A channel of a lit tint's pixel, whose bytes are red, green and blue.
BYTE LitChannelOf(const BYTE* pixel, Channel channel)
{
    // RED gives offset 0, GREEN 1 and BLUE 2. VALUE would give -1, so a lit tint may only be asked
    // for colours.
    return pixel[static_cast<int>(channel) - static_cast<int>(Channel::RED)];
}

// The picture (or the lit tint, when there is one) into the bands, row by row, and 255 or 0 into
// `presence` for the pixels of present and absent places.
void FillBands(const CWorldPicture& picture, const CRgbImage* lit, const std::vector<BandOf>& bands,
               const std::array<RGBQUAD, COLOURS>& table, GDALRasterBandH presence)
{
    const CDibImage& image = picture.GetImage();
    const int width = image.GetWidth();
    // One row's buffer, reused for each band and then for the presence, since WriteRow hands it to
    // GDAL before it is filled again.
    std::vector<BYTE> values(static_cast<std::size_t>(width));
    for (int r = 0; r < image.GetHeight(); ++r)
    {
        // The row is found by the pitch, which can differ from the width, and the product is
        // widened so that a large picture does not overflow an int.
        const BYTE* row = image.GetBits() + static_cast<std::ptrdiff_t>(r) * image.GetPitch();
        for (const BandOf& band : bands)
        {
            for (int c = 0; c < width; ++c)
                values[c] = lit ? LitChannelOf(lit->GetRow(r) + c * CRgbImage::BYTES_PER_PIXEL,
                                               band.channel)
                                : ChannelOf(row[c], band.channel, table);
            WriteRow(band.band, r, values);
        }
        for (int c = 0; c < width; ++c)
            values[c] = picture.IsPixelPresent(c, r) ? OPAQUE : 0;
        WriteRow(presence, r, values);
    }
}

// The bytes that a GDAL driver writes of the dataset, through a file in memory.
std::vector<BYTE> EncodeWith(const char* driverName, GDALDatasetH source, CSLConstList options)
{
    // Files in /vsimem are shared by the whole process, so the counter gives each call its own
    // name, such as "/vsimem/geodata-world-123-0.COG" for process 123. It is atomic so that two
    // threads cannot draw the same number.
    static std::atomic<int> s_serial = 0;
    const std::string path = "/vsimem/geodata-world-" + std::to_string(::getpid()) + "-" +
                             std::to_string(s_serial++) + "." + driverName;
    Dataset written(GDALCreateCopy(GDALGetDriverByName(driverName), path.c_str(), source, FALSE,
                                   const_cast<char**>(options), nullptr, nullptr));
    if (!written)
        ThrowGdalError("the picture cannot be encoded");
    // Closes the dataset before its bytes are taken; until then the file in memory may be
    // incomplete.
    written.reset();
    vsi_l_offset length = 0;
    // FALSE leaves the buffer with the file in memory, so the bytes are copied before the unlink
    // frees them.
    GByte* bytes = VSIGetMemFileBuffer(path.c_str(), &length, FALSE);
    std::vector<BYTE> file(bytes, bytes + length);
    VSIUnlink(path.c_str());
    VSIUnlink((path + ".aux.xml").c_str());
    return file;
}

void RegisterDrivers()
{
    // The static makes the setup run once, even with several threads calling. The options are set
    // before the drivers are registered and apply to the whole process.
    static const bool s_registered = []
    {
        // Keeps GDAL from writing .aux.xml files beside its outputs.
        CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
        // The picture is in memory already; GDAL's block cache need not hold another copy of it.
        CPLSetConfigOption("GDAL_CACHEMAX", "32");
        GDALAllRegister();
        return true;
    }();
    (void)s_registered;
}

// The picture through its table (or the lit tint, when there is one) with the alpha of absent
// places, one pixel after the other: grey and alpha for a grey table (whose red is its grey),
// red, green, blue and alpha otherwise, packed by the tool's own writer on all cores.
std::vector<BYTE> EncodePng(const CWorldPicture& picture, const CRgbImage* lit,
                            const std::array<RGBQUAD, COLOURS>& table)
{
    // A lit tint takes three colours without a look at the table, which does not describe its
    // pixels.
    const std::vector<Channel> colours =
        !lit && IsGreyTable(table)
            ? std::vector<Channel>{Channel::RED}
            : std::vector<Channel>{Channel::RED, Channel::GREEN, Channel::BLUE};
    const CDibImage& image = picture.GetImage();
    // Two channels for grey or four for colour, the last being alpha. A picture 1000 pixels wide
    // thus has rows of 2000 or 4000 bytes.
    const int channels = static_cast<int>(colours.size()) + 1;
    const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(image.GetWidth()) * channels;
    std::vector<BYTE> pixels(static_cast<std::size_t>(pitch) * image.GetHeight());
    // Moves through the buffer without a break from row to row, so each pixel must write exactly
    // `channels` bytes for the next to land in its place.
    BYTE* out = pixels.data();
    const int tile = picture.GetTileSize();
    for (int r = 0; r < image.GetHeight(); ++r)
    {
        const BYTE* row = image.GetBits() + static_cast<std::ptrdiff_t>(r) * image.GetPitch();
        // A place's pixels of a row are all present or all absent.
        for (int left = 0; left < image.GetWidth(); left += tile)
        {
            // Asked once for each place and row, at the place's leftmost pixel, and used for the
            // whole tile. The inner loop runs a full tile without checking the row's end, so the
            // width must be a multiple of the tile's size.
            const BYTE alpha = picture.IsPixelPresent(left, r) ? OPAQUE : 0;
            for (int c = left; c < left + tile; ++c)
            {
                if (lit)
                    out = std::copy_n(lit->GetRow(r) + c * CRgbImage::BYTES_PER_PIXEL,
                                      CRgbImage::BYTES_PER_PIXEL, out);
                else
                    for (const Channel colour : colours)
                        *out++ = ChannelOf(row[c], colour, table);
                *out++ = alpha;
            }
        }
    }
    // The writer is given a pointer to `pixels`, which stays alive until the bytes are returned.
    return CPngWriter(pixels.data(), pitch, image.GetWidth(), image.GetHeight(), channels)
        .GetBytes();
}

// One band of values and its colour table, or red, green and blue bands of a lit tint.
std::vector<BYTE> EncodeCog(const CWorldPicture& picture, const CRgbImage* lit,
                            const std::array<RGBQUAD, COLOURS>& table)
{
    const Dataset dataset = MakeMemoryDataset(picture, lit ? 3 : 1);
    GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
    // The single band of table values is the default; a lit tint replaces it, because LitChannelOf
    // cannot serve VALUE.
    std::vector<BandOf> bands = {{band, Channel::VALUE}};
    if (lit)
    {
        bands.clear();
        const std::pair<Channel, GDALColorInterp> channels[] = {{Channel::RED, GCI_RedBand},
                                                                {Channel::GREEN, GCI_GreenBand},
                                                                {Channel::BLUE, GCI_BlueBand}};
        for (int i = 0; i < 3; ++i)
        {
            // GDAL counts bands from 1, so i = 0 is band 1, the red one.
            bands.push_back({GDALGetRasterBand(dataset.get(), i + 1), channels[i].first});
            GDALSetRasterColorInterpretation(bands.back().band, channels[i].second);
        }
    }
    else
    {
        GDALColorTableH colours = GDALCreateColorTable(GPI_RGB);
        for (int i = 0; i < COLOURS; ++i)
        {
            // Each entry is opaque; absent places are told by the mask, not by the table.
            const GDALColorEntry entry = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue,
                                          255};
            GDALSetColorEntry(colours, i, &entry);
        }
        // The band takes a copy, so the table made here is destroyed right after.
        GDALSetRasterColorTable(band, colours);
        GDALDestroyColorTable(colours);
    }
    // The first region's corner is the picture's origin, and the picture's zoom sets the size of a
    // pixel.
    std::array<double, 6> transform = picture.GetFirst().GeoTransform(picture.GetZoom());
    GDALSetGeoTransform(dataset.get(), transform.data());
    // One mask shared by all bands, so the mask of band 1, fetched below, serves the red, green
    // and blue bands alike. It must exist before FillBands writes into it.
    if (GDALCreateDatasetMaskBand(dataset.get(), GMF_PER_DATASET) != CE_None)
        ThrowGdalError("the picture cannot be made");
    FillBands(picture, lit, bands, table, GDALGetMaskBand(band));
    // GDAL reads the options up to the null, which must stay last.
    const char* const options[] = {"COMPRESS=DEFLATE", nullptr};
    return EncodeWith("COG", dataset.get(), options);
}
} // namespace

// The size and origin come from the whole world, the sources only from `regions`. A region that
// could not be read therefore leaves a gap and does not shift the others.
std::string CWorldWriter::VrtText(const CRegionWorld& world,
                                  const std::vector<CRegionWorld::Region>& regions, int selection)
{
    const RegionPlace first = world.GetFirst();
    // Used both for the band and for its sources, so that the declared type of each region matches
    // the band's.
    const char* const dataType = selection == RENDER_BLOCK_KINDS ? "Byte" : "Int16";
    XmlTree root(CPLCreateXMLNode(nullptr, CXT_Element, "VRTDataset"));
    // Widened so that the product cannot overflow an int before it becomes text.
    CPLAddXMLAttributeAndValue(
        root.get(), "rasterXSize",
        std::to_string(static_cast<long long>(world.GetColumns()) * GRID).c_str());
    CPLAddXMLAttributeAndValue(
        root.get(), "rasterYSize",
        std::to_string(static_cast<long long>(world.GetRows()) * GRID).c_str());
    CPLCreateXMLElementAndValue(root.get(), "GeoTransform",
                                GeoTransformText(first.GeoTransform()).c_str());
    CPLXMLNode* band = CPLCreateXMLNode(root.get(), CXT_Element, "VRTRasterBand");
    CPLAddXMLAttributeAndValue(band, "dataType", dataType);
    CPLAddXMLAttributeAndValue(band, "band", "1");
    // The layer's text is a temporary that lives until the end of this call, which copies it into
    // the node.
    CPLCreateXMLElementAndValue(band, "Description",
                                selection == RENDER_BLOCK_KINDS
                                    ? "block kinds"
                                    : ("layer " + std::to_string(selection)).c_str());
    CPLXMLNode* maskBand = CPLCreateXMLNode(CPLCreateXMLNode(root.get(), CXT_Element, "MaskBand"),
                                            CXT_Element, "VRTRasterBand");
    CPLAddXMLAttributeAndValue(maskBand, "dataType", "Byte");
    for (const CRegionWorld::Region& region : regions)
    {
        // Offsets are in cells from the world's first place: with first.x 10, a region at x 12
        // starts at 2 * GRID. The constructor of CWorldCommand has bounded the world so that this
        // fits an int.
        const int x = (region.place.x - first.x) * GRID;
        const int y = (region.place.y - first.y) * GRID;
        const std::string name = SourceName(region.path, selection);
        AddSource(band, name, "1", dataType, x, y);
        // The region's own mask, which is valid everywhere; the places without a source read 0.
        AddSource(maskBand, name, "mask,1", "Byte", x, y);
    }
    // The text is allocated by GDAL, so it is copied into the string and given back with CPLFree,
    // not delete or free.
    char* text = CPLSerializeXMLTree(root.get());
    std::string vrt(text);
    CPLFree(text);
    return vrt;
}

std::vector<BYTE> CWorldWriter::EncodePicture(const CWorldPicture& picture, Kind kind)
{
    RegisterDrivers();
    // Starts as zeros, so entries that the image's table does not fill are black.
    std::array<RGBQUAD, COLOURS> table{};
    picture.GetImage().GetColorTable(0, COLOURS, table.data());
    // A colour relief lit by its shading holds more colours than one table.
    CRgbImage tinted;
    // `lit` points to `tinted`, which must therefore outlive the encoding below. Null means that
    // the table's colours are used.
    const CRgbImage* lit =
        LightTint(picture.GetLayerImage(), picture.GetImage(), tinted) ? &tinted : nullptr;
    return kind == Kind::PNG ? EncodePng(picture, lit, table) : EncodeCog(picture, lit, table);
}
