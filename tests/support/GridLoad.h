#pragma once

#include "base/Archive.h"
#include "base/MemFile.h"
#include "base/Types.h"
#include "geodata/GeoGrid.h"

#include <memory>
#include <vector>

// A new grid loaded from a file's bytes in memory; a bad file raises as the load does. For the
// tests that link the reader.
inline std::unique_ptr<CGeoGrid> LoadGrid(const std::vector<BYTE>& bytes)
{
    auto grid = std::make_unique<CGeoGrid>();
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    grid->Load(ar);
    return grid;
}
