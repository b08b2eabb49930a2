#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CGeoGrid;
class CProgressBar;

// Renders several geodata files into one folder, NAME.png for each input NAME.dat, on all
// cores: each worker loads one file at a time into a grid of its own, which it keeps from file
// to file, so that its memory is faulted in once. A file that fails is reported by name and the
// others are still written. A file that runs out of memory while the workers are at work is
// tried again alone once they have ended (the grids they kept, their stacks and helpers given
// back), and reported only when it fails alone too.
class CBatchRender
{
public:
    // Writes the picture of one input file to one output file, loading it into `grid`, which
    // may hold an earlier file; raises CToolError on failure.
    using RenderJob =
        std::function<void(CGeoGrid& grid, const std::string& input, const std::string& output)>;

    // Makes the folder when it is missing. Raises CToolError when folder cannot be a folder, two
    // inputs would write the same output or an output is one of the inputs.
    CBatchRender(const std::vector<std::string>& inputs, const std::string& folder);

    // Renders every input, with a progress bar on standard error when it is a terminal, and
    // returns the tool's exit status: a file error when any input failed. Workers that the
    // system cannot start leave their files to the others and to the calling thread.
    int Run(const RenderJob& render);

    // NAME.png for NAME.dat.
    static std::string OutputName(const std::string& input);

private:
    void CheckOutputsDiffer() const;
    std::size_t WorkerCount() const;
    // A worker's loop: takes the next input until none is left; nothing escapes it.
    void Work(const RenderJob& render, CProgressBar& progress) noexcept;
    // Renders one input with the worker's grid, made first if it has none, or reports why it
    // could not. Returns false, reporting nothing, when it ran out of memory while the workers
    // were at work, so that it is tried again alone.
    bool RenderOne(std::size_t index, const RenderJob& render, CProgressBar& progress,
                   std::unique_ptr<CGeoGrid>& grid);
    // Once the workers have ended: each input left over, one at a time with a grid of its own.
    void RetryAlone(const RenderJob& render, CProgressBar& progress) noexcept;
    static void Advance(CProgressBar& progress) noexcept;
    // Whether the failure being handled is a lack of memory.
    static bool RanOutOfMemory() noexcept;
    // Tells why the input being handled failed.
    static void ReportFailure(const std::string& input, CProgressBar& progress) noexcept;
    static void WriteLineUnbuffered(std::string_view name, std::string_view text) noexcept;

    std::vector<std::string> m_inputs;
    std::vector<std::string> m_outputs;
    // Set by the worker that left the input for a try alone; sized before any worker starts.
    std::vector<char> m_retry;
    std::atomic<std::size_t> m_next{0};
    // Set once the workers have ended, for the inputs tried again.
    bool m_alone = false;
    std::atomic<bool> m_failed{false};
};
