/*
 * Describes the block-kind map to GDAL: the base band gets its cells through CLayoutCells, while
 * the constructor fills a colour table, category names and an attribute table from one list of
 * kinds. The block counts come from the layout rather than from the pixels. The getters lend
 * pointers to these members, which live as long as the band.
 */
#include "gdal/VelmoraKindsBand.h"

#include "gdal/LayoutCells.h"
#include "geodata/GeoGrid.h"
#include "geodata/RecordLayout.h"

namespace
{
struct KindEntry
{
    BYTE kind;
    const char* name;
    // The viewer's grey of the kind in its block-kind map.
    short grey;
};
// Ascending from 0 without gaps: names are appended by position and attribute rows are added one
// at a time, yet both are looked up by pixel value.
constexpr std::array<KindEntry, 3> KINDS = {{
    {BLOCK_FLAT, "flat", 64},
    {BLOCK_COMPLEX, "complex", 128},
    {BLOCK_MULTILAYER, "multi-layer", 192},
}};

struct AttributeColumn
{
    const char* name;
    GDALRATFieldType type;
    GDALRATFieldUsage usage;
};
// Each enumerator is the index of its column in COLUMNS, so the two must keep the same order.
enum AttributeField
{
    VALUE_FIELD,
    NAME_FIELD,
    BLOCKS_FIELD,
    RED_FIELD,
    GREEN_FIELD,
    BLUE_FIELD,
};
constexpr std::array<AttributeColumn, 6> COLUMNS = {{
    {"Value", GFT_Integer, GFU_MinMax},
    {"Name", GFT_String, GFU_Name},
    {"Blocks", GFT_Integer, GFU_Generic},
    {"Red", GFT_Integer, GFU_Red},
    {"Green", GFT_Integer, GFU_Green},
    {"Blue", GFT_Integer, GFU_Blue},
}};
} // namespace

CVelmoraKindsBand::CVelmoraKindsBand(GDALDataset* dataset,
                                     const std::shared_ptr<const CRecordLayout>& layout)
    : CVelmoraBand(dataset, 1, std::make_shared<CLayoutCells>(layout, CLayoutCells::KINDS), nullptr,
                   "block kinds")
{
    for (const AttributeColumn& column : COLUMNS)
        m_attributes.CreateColumn(column.name, column.type, column.usage);
    const std::array<long, 3> blocks = layout->CountBlockKinds();
    for (const KindEntry& entry : KINDS)
    {
        const GDALColorEntry colour = {entry.grey, entry.grey, entry.grey, 255};
        m_colours.SetColorEntry(entry.kind, &colour);
        m_names.AddString(entry.name);
        const int row = entry.kind;
        m_attributes.SetValue(row, VALUE_FIELD, entry.kind);
        m_attributes.SetValue(row, NAME_FIELD, entry.name);
        m_attributes.SetValue(row, BLOCKS_FIELD, static_cast<int>(blocks[entry.kind]));
        m_attributes.SetValue(row, RED_FIELD, entry.grey);
        m_attributes.SetValue(row, GREEN_FIELD, entry.grey);
        m_attributes.SetValue(row, BLUE_FIELD, entry.grey);
    }
}

char** CVelmoraKindsBand::GetCategoryNames()
{
    return m_names.List();
}
