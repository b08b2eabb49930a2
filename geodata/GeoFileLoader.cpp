/*
 * Runs a caller's reader over an archive on a byte source, and words the messages for failed reads
 * and absent layers.
 */
#include "geodata/GeoFileLoader.h"

#include "base/Archive.h"
#include "base/Exception.h"
#include "base/File.h"

namespace
{
std::string LayerCountText(int count)
{
    return std::to_string(count) + (count == 1 ? " layer" : " layers");
}
} // namespace

std::uint64_t CGeoFileLoader::Load(CFile& source, const Read& read, int bufferSize)
{
    const std::uint64_t length = source.GetLength();
    // The reader is not called for an empty source, so whatever it would fill stays as the caller
    // left it.
    if (length == 0)
        return 0;
    CArchive ar(&source, CArchive::load, bufferSize);
    read(ar);
    return length;
}

std::string CGeoFileLoader::ErrorText(const std::string& path, const CException& e)
{
    return path + ": " + e.GetErrorMessage();
}

bool CGeoFileLoader::HasSelection(int selection, int layerCount)
{
    // The block-kind map needs at least one layer; layers count from 0, so selection 2 needs a
    // layerCount of 3.
    return selection < 0 ? layerCount > 0 : selection < layerCount;
}

std::string CGeoFileLoader::AbsentSelectionText(const std::string& path, int selection,
                                                int layerCount)
{
    const std::string what =
        selection < 0 ? std::string("the block-kind map") : "layer " + std::to_string(selection);
    return what + " is not in " + path + " (it has " + LayerCountText(layerCount) + ")";
}
