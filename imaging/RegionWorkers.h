#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// Runs work() on up to `workers` threads (0: one a core), never more than there are regions, the
// calling thread among them; returns once every one has returned. Each work() takes regions from
// a counter that they share until none is left.
template <class Work> void RunRegionWorkers(std::size_t regions, int workers, const Work& work)
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count =
        std::min(workers > 0 ? static_cast<std::size_t>(workers) : cores, regions);
    if (count == 0)
        return;
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < count; ++i)
        helpers.emplace_back(work);
    work();
}
