#include "cli/BatchRender.h"

#include "base/SmallStackThread.h"
#include "cli/InterruptCleanup.h"
#include "cli/OutputPaths.h"
#include "cli/ProgressBar.h"
#include "cli/ToolError.h"
#include "geodata/GeoGrid.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <iostream>
#include <limits>
#include <malloc.h>
#include <map>
#include <new>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr std::string_view OUT_OF_MEMORY = "Out of memory.";
// Below the size that the system writes to a pipe in one piece.
constexpr std::size_t LINE_MAX_BYTES = 512;
// Above a hillshade's picture, below the largest block that a thread's malloc arena can hold.
constexpr int KEPT_BLOCK_BYTES = 32 << 20;

// A worker's picture and PNG buffers, several MiB a file, stay in its thread's malloc arena for
// its next file instead of going back to the kernel: every mapping given back stops the other
// workers' cores to flush their address translations, and every page taken anew is zeroed
// again. Not under an address-space limit, where a file tried again alone needs that room for
// its grid.
void KeepFreedBlocksForTheNextFile()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY)
        return;
    ::mallopt(M_MMAP_THRESHOLD, KEPT_BLOCK_BYTES);
    ::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}
} // namespace

CBatchRender::CBatchRender(const std::vector<std::string>& inputs, const std::string& folder)
    : m_inputs(inputs)
{
    for (const std::string& input : m_inputs)
        m_outputs.push_back((fs::path(folder) / OutputName(input)).string());
    CheckOutputsDiffer();
    RequireNoneIsAnInput(m_outputs, m_inputs);
    MakeFolder(folder);
    m_retry.assign(m_inputs.size(), 0);
}

int CBatchRender::Run(const RenderJob& render)
{
    CProgressBar progress(std::cerr, m_inputs.size(), ::isatty(STDERR_FILENO) == 1);
    KeepFreedBlocksForTheNextFile();
    {
        std::deque<CSmallStackThread> workers;
        try
        {
            while (workers.size() < WorkerCount())
                workers.emplace_back([&] { Work(render, progress); });
        }
        catch (const std::exception&)
        {
            // No room for another thread's stack, or for the list of them: this one works
            // beside those that started.
            Work(render, progress);
        }
    }
    RetryAlone(render, progress);
    progress.Finish();
    return m_failed ? EXIT_STATUS_FILE_ERROR : EXIT_STATUS_OK;
}

std::string CBatchRender::OutputName(const std::string& input)
{
    return fs::path(input).stem().string() + ".png";
}

void CBatchRender::CheckOutputsDiffer() const
{
    std::map<std::string, std::size_t> inputOf;
    for (std::size_t i = 0; i < m_outputs.size(); ++i)
    {
        const auto [earlier, added] = inputOf.emplace(m_outputs[i], i);
        if (!added)
            throw CToolError::UsageError("'" + m_inputs[earlier->second] + "' and '" + m_inputs[i] +
                                         "' would both be written to '" + m_outputs[i] + "'");
    }
}

// Every worker holds a grid and a picture, so there are never more of them than files, nor more
// than files that may be written at once.
std::size_t CBatchRender::WorkerCount() const
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min({cores, m_inputs.size(), CInterruptCleanup::MAX_LIVING});
}

void CBatchRender::Work(const RenderJob& render, CProgressBar& progress) noexcept
{
    std::unique_ptr<CGeoGrid> grid;
    for (std::size_t index = m_next++; index < m_inputs.size(); index = m_next++)
    {
        m_retry[index] = !RenderOne(index, render, progress, grid);
        if (!m_retry[index])
            Advance(progress);
    }
}

bool CBatchRender::RenderOne(std::size_t index, const RenderJob& render, CProgressBar& progress,
                             std::unique_ptr<CGeoGrid>& grid)
{
    const std::string& input = m_inputs[index];
    try
    {
        if (!grid)
            grid = std::make_unique<CGeoGrid>();
        render(*grid, input, m_outputs[index]);
        return true;
    }
    catch (...)
    {
        if (!m_alone && RanOutOfMemory())
            return false;
        ReportFailure(input, progress);
    }
    m_failed = true;
    return true;
}

void CBatchRender::RetryAlone(const RenderJob& render, CProgressBar& progress) noexcept
{
    m_alone = true;
    for (std::size_t index = 0; index < m_inputs.size(); ++index)
        if (m_retry[index])
        {
            std::unique_ptr<CGeoGrid> grid;
            RenderOne(index, render, progress, grid);
            Advance(progress);
        }
}

void CBatchRender::Advance(CProgressBar& progress) noexcept
{
    try
    {
        progress.Advance();
    }
    catch (...)
    {
        // The bar only shows how far the batch is; the files go on without it.
    }
}

bool CBatchRender::RanOutOfMemory() noexcept
{
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        return true;
    }
    catch (const CToolError& e)
    {
        return e.IsOutOfMemory();
    }
    catch (...)
    {
        return false;
    }
}

// Called while the failure is being handled. A report that itself finds no memory still names
// the file, written as it is, so that nothing escapes the worker's thread.
void CBatchRender::ReportFailure(const std::string& input, CProgressBar& progress) noexcept
{
    try
    {
        try
        {
            throw;
        }
        catch (const CToolError& e)
        {
            progress.Report(e.what());
        }
        catch (const std::bad_alloc&)
        {
            progress.Report(CToolError::FileError(input, std::string(OUT_OF_MEMORY)).what());
        }
        catch (const std::exception& e)
        {
            progress.Report(CToolError::FileError(input, e.what()).what());
        }
    }
    catch (...)
    {
        WriteLineUnbuffered(input, OUT_OF_MEMORY);
    }
}

// One write of one line, so that the lines of several workers do not mix; no memory is taken.
void CBatchRender::WriteLineUnbuffered(std::string_view name, std::string_view text) noexcept
{
    char line[LINE_MAX_BYTES];
    const std::string_view separator = ": ";
    const std::size_t room = sizeof(line) - separator.size() - text.size() - 1;
    const std::size_t kept = std::min(name.size(), room);
    char* out = std::copy_n(name.data(), kept, line);
    out = std::copy(separator.begin(), separator.end(), out);
    out = std::copy(text.begin(), text.end(), out);
    *out++ = '\n';
    const ssize_t written = ::write(STDERR_FILENO, line, static_cast<std::size_t>(out - line));
    static_cast<void>(written);
}
