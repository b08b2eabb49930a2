// Loads arbitrary bytes as a geodata file. Every input must either load or be rejected with an
// archive error, without a memory fault or undefined behaviour, and leave at most eight layers.

#include "base/Archive.h"
#include "base/ArchiveException.h"
#include "base/MemFile.h"
#include "geodata/GeoGrid.h"
#include "geodata/ValueCounts.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One grid for every input: it is 68 MiB, and every load clears it first.
    static const auto grid = std::make_unique<CGeoGrid>();
    static const auto counts = std::make_unique<CValueCounts>();
    CMemFile file(data, size, "/fuzz/input.dat");
    CArchive ar(&file, CArchive::load);
    try
    {
        grid->Load(ar, *counts);
    }
    catch (const CArchiveException&)
    {
    }
    if (grid->GetLayerCount() > CGeoGrid::MAX_LAYERS ||
        grid->IsEmpty() != (grid->m_nLayerCount == 0))
        __builtin_trap();
    return 0;
}
