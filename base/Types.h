#pragma once

#include <cstdint>

// The framework's integer names, as the program's interfaces use them.
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
