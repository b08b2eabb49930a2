#pragma once

#include "base/Types.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// The screen that the paint benchmarks fill, and their limit: a plain copy of as many 32-bit
// pixels as it holds.
constexpr int SCREEN_W = 1920;
constexpr int SCREEN_H = 1080;

inline void BM_CopyScreenPixels(benchmark::State& state)
{
    std::vector<DWORD> from(SCREEN_W * SCREEN_H, 0x00808080);
    std::vector<DWORD> to(SCREEN_W * SCREEN_H);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(DWORD));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SCREEN_W * SCREEN_H);
}
BENCHMARK(BM_CopyScreenPixels)->Unit(benchmark::kMicrosecond);
