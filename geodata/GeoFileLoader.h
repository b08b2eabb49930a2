#pragma once

#include "base/Types.h"

#include <cstdint>
#include <functional>
#include <string>

class CArchive;
class CException;
class CFile;

// How every reader of the program takes a region from a byte source (a file on disk, or any
// CFile, such as one over GDAL's virtual files): through one archive of ARCHIVE_BUFFER_SIZE
// bytes, and a source of length 0 holds no records, so it reads as a region with no values, as
// the viewer opens it. Failures are the reader's CArchiveException and the source's
// CFileException, whose texts (ErrorText) are the viewer's words.
class CGeoFileLoader
{
public:
    static constexpr int ARCHIVE_BUFFER_SIZE = 4096;
    using Read = std::function<void(CArchive& ar)>;

    // Gives `read` an archive over the source unless the source is empty; returns its length.
    // A source whose reads cost a call into a library each (GDAL's virtual files) may ask for a
    // larger buffer.
    static std::uint64_t Load(CFile& source, const Read& read,
                              int bufferSize = ARCHIVE_BUFFER_SIZE);
    // "PATH: " and the failure's text, as the tool and the GDAL driver report it.
    static std::string ErrorText(const std::string& path, const CException& e);
    // The text of a layer (0..7, or -1 for the block-kind map) that a file of `layerCount`
    // layers does not have.
    static std::string AbsentSelectionText(const std::string& path, int selection, int layerCount);
    // Whether a file of `layerCount` layers has that selection.
    static bool HasSelection(int selection, int layerCount);
};
