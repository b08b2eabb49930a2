#pragma once

// The framework's TRUE and FALSE are constants; GDAL defines them as macros, which must come
// after them.
#include "base/Types.h"

#include <cpl_vsi.h>

#include <memory>
#include <optional>
#include <string>

class CRecordLayout;

// The record layouts of the region files that datasets hold, by path, so that a file opened
// again while a dataset of it is open takes its layout instead of scanning the file once more:
// GDAL's tools and QGIS open one file several times. A file whose size or time has changed is
// scanned again. Safe from several threads.
class COpenLayouts
{
public:
    // What tells that a file is still the one scanned.
    struct Stamp
    {
        vsi_l_offset size = 0;
        GIntBig modified = 0;

        static std::optional<Stamp> Of(const std::string& path);
        bool operator==(const Stamp&) const = default;
    };

    // The layout that a dataset holds of the file at `path` as it is now, or none.
    static std::shared_ptr<const CRecordLayout> Find(const std::string& path);
    // Offers `layout`, scanned of the file at `path` with `stamp`, to later opens, for as long as
    // a dataset holds it.
    static void Keep(const std::string& path, const Stamp& stamp,
                     const std::shared_ptr<const CRecordLayout>& layout);
};
