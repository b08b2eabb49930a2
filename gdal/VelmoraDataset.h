#pragma once

// The framework's TRUE and FALSE are constants; GDAL defines them as macros, which must come
// after them.
#include "base/Types.h"

#include "geodata/VelmoraName.h"

#include <gdal_pam.h>

#include <array>
#include <memory>
#include <string>

class CRecordLayout;

// A region file opened through GDAL, read through its virtual files: by default (a plain name)
// its height map, layer 0 as one Int16 band; by a prefixed name all its layers, one of them, or
// its block-kind map (CVelmoraName). The open reads the header and the records' layout only; a
// band decodes its own layer when it is first read. North up, in cells: the geotransform places
// an `X_Y.dat` region in its world, unless the .aux.xml or the REGION open option says otherwise.
// Statistics, metadata, nodata and georeferencing set on it go to FILE.dat.aux.xml; update mode
// is refused.
//
// Threads: the dataset and its bands change nothing after the open but each band's own decode,
// which runs once under a lock. Reads at a band's own size (of a band, its overviews or its mask)
// copy straight from the decoded cells and are safe from several threads on one dataset; reads
// that GDAL resamples, statistics and anything that writes the .aux.xml are not.
class CVelmoraDataset : public GDALPamDataset
{
public:
    ~CVelmoraDataset() override;

    // A prefixed name, or a .dat file whose chain of block records fits in it.
    static int Identify(GDALOpenInfo* openInfo);
    // A file that does not read is an error when the name is prefixed, and quietly no dataset
    // otherwise, so that GDAL's other drivers may take it.
    static GDALDataset* Open(GDALOpenInfo* openInfo);

    CPLErr GetGeoTransform(double* transform) override;
    char** GetFileList() override;
    // Whether the bands offer their own overviews: not while GDAL builds an external .ovr, which
    // would otherwise take them for overviews to write.
    bool OffersOwnOverviews() const { return !m_buildingOverviews; }

protected:
    CPLErr IBuildOverviews(const char* resampling, int overviewCount, const int* overviews,
                           int bandCount, const int* bands, GDALProgressFunc progress,
                           void* progressData, CSLConstList options) override;

private:
    CVelmoraDataset(const CVelmoraName& name, std::shared_ptr<const CRecordLayout> layout);

    static std::shared_ptr<const CRecordLayout> ScanLayout(const std::string& path,
                                                           bool reportErrors);
    static std::shared_ptr<const CRecordLayout> TakeLayout(const std::string& path,
                                                           bool reportErrors);
    bool TakePlace(GDALOpenInfo* openInfo);
    void AddHeightBand(int band, int layer);
    void AddBands();
    void SetLayoutMetadata();
    void ReadSidecars(GDALOpenInfo* openInfo);

    CVelmoraName m_name;
    std::shared_ptr<const CRecordLayout> m_layout;
    std::array<double, 6> m_geoTransform{};
    bool m_buildingOverviews = false;
};
