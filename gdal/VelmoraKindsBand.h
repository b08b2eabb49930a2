#pragma once

#include "gdal/VelmoraBand.h"

#include <gdal_rat.h>

#include <array>
#include <memory>

class CRecordLayout;

// The block-kind map as a band: a Byte band of the kinds' values (0 flat, 1 complex, 2
// multi-layer), with the viewer's greys of them as its colour table, their names as its
// categories, and a raster attribute table of value, name, blocks and colour.
class CVelmoraKindsBand : public CVelmoraBand
{
public:
    CVelmoraKindsBand(GDALDataset* dataset, const std::shared_ptr<const CRecordLayout>& layout);

    GDALColorInterp GetColorInterpretation() override { return GCI_PaletteIndex; }
    GDALColorTable* GetColorTable() override { return &m_colours; }
    char** GetCategoryNames() override;
    GDALRasterAttributeTable* GetDefaultRAT() override { return &m_attributes; }

private:
    GDALColorTable m_colours;
    CPLStringList m_names;
    GDALDefaultRasterAttributeTable m_attributes;
};
