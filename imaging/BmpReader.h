#pragma once

#include "imaging/DibSection.h"

#include <cstddef>
#include <memory>

// Reads a BMP file held in memory: a file header, an information header of 40 bytes or more,
// up to 256 colour entries and uncompressed 8-bit rows in the file's own order (a positive
// height bottom-up, a negative one top-down). Null for anything else, or when a part of the
// file is missing.
std::unique_ptr<CDibSection> ReadBmp(const void* bmp, std::size_t size);
