#include "cli/BatchRender.h"

#include "base/SmallStackThread.h"
#include "cli/InterruptCleanup.h"
#include "cli/OutputPaths.h"
#include "cli/PngBands.h"
#include "cli/ProgressBar.h"
#include "cli/RenderedPicture.h"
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

int CBatchRender::Run(const PictureJob& picture, const WriteJob& write)
{
    m_picture = &picture;
    m_write = &write;
    CProgressBar progress(std::cerr, m_inputs.size(), ::isatty(STDERR_FILENO) == 1);
    KeepFreedBlocksForTheNextFile();
    {
        std::deque<CSmallStackThread> workers;
        try
        {
            while (workers.size() < WorkerCount())
                workers.emplace_back([&] { Work(progress); });
        }
        catch (const std::exception&)
        {
            // No room for another thread's stack, or for the list of them: this one works
            // beside those that started.
            Work(progress);
        }
    }
    RetryAlone(progress);
    progress.Finish();
    return m_failed ? EXIT_STATUS_FILE_ERROR : EXIT_STATUS_OK;
}

std::string CBatchRender::OutputName(const std::string& input)
{
    // Folder and last extension are dropped, so "a/x.dat" and "b/x.dat" both become "x.png".
    return fs::path(input).stem().string() + ".png";
}

void CBatchRender::CheckOutputsDiffer() const
{
    std::map<std::string, std::size_t> inputOf;
    for (std::size_t i = 0; i < m_outputs.size(); ++i)
    {
        // On a duplicate, emplace leaves the first entry in place, so earlier still leads to the
        // input that claimed the name.
        const auto [earlier, added] = inputOf.emplace(m_outputs[i], i);
        if (!added)
            throw CToolError::UsageError("'" + m_inputs[earlier->second] + "' and '" + m_inputs[i] +
                                         "' would both be written to '" + m_outputs[i] + "'");
    }
}

// One worker a core, also beyond the files: a worker makes its grid only when it takes a file,
// so those that find none left pack the others' bands. Never more than files that may be
// written at once.
std::size_t CBatchRender::WorkerCount() const
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(cores, CInterruptCleanup::MAX_LIVING);
}

void CBatchRender::Work(CProgressBar& progress) noexcept
{
    std::unique_ptr<CGeoGrid> grid;
    // The last picture that this worker made, whose rows its cache still holds.
    std::shared_ptr<Packing> own;
    std::unique_lock lock(m_lock);
    ++m_workers;
    for (;;)
    {
        if (CanTakeInput())
        {
            const std::size_t index = m_next++;
            ++m_taken;
            ++m_making;
            lock.unlock();
            own = MakePicture(index, progress, grid);
            lock.lock();
            --m_making;
            m_changed.notify_all();
        }
        else if (const std::shared_ptr<Packing> packing = ClaimBand(own))
        {
            const int band = packing->claimed++;
            lock.unlock();
            PackBand(packing, band, progress);
            lock.lock();
        }
        else if (IsAllClaimed())
            return;
        else
            m_changed.wait(lock);
    }
}

std::shared_ptr<CBatchRender::Packing> CBatchRender::ClaimBand(const std::shared_ptr<Packing>& own)
{
    if (m_unclaimed.empty())
        return nullptr;
    const auto found = std::find(m_unclaimed.begin(), m_unclaimed.end(), own);
    const auto chosen = found != m_unclaimed.end() ? found : m_unclaimed.begin();
    std::shared_ptr<Packing> packing = *chosen;
    if (packing->claimed + 1 == packing->picture->GetPng().Count())
        m_unclaimed.erase(chosen);
    return packing;
}

bool CBatchRender::CanTakeInput() const
{
    return m_next < m_inputs.size() && m_taken < m_workers + 1;
}

bool CBatchRender::IsAllClaimed() const
{
    return m_next >= m_inputs.size() && m_making == 0 && m_unclaimed.empty();
}

std::shared_ptr<CBatchRender::Packing> CBatchRender::MakePicture(std::size_t index,
                                                                 CProgressBar& progress,
                                                                 std::unique_ptr<CGeoGrid>& grid)
{
    try
    {
        if (!grid)
            grid = std::make_unique<CGeoGrid>();
        auto packing = std::make_shared<Packing>();
        packing->index = index;
        packing->picture = (*m_picture)(*grid, m_inputs[index], m_outputs[index]);
        const std::lock_guard lock(m_lock);
        m_unclaimed.push_back(packing);
        return packing;
    }
    catch (...)
    {
        Fail(index, progress);
    }
    return nullptr;
}

void CBatchRender::PackBand(const std::shared_ptr<Packing>& packing, int band,
                            CProgressBar& progress)
{
    std::exception_ptr error;
    try
    {
        packing->picture->GetPng().Pack(band);
    }
    catch (...)
    {
        error = std::current_exception();
    }
    bool last = false;
    {
        const std::lock_guard lock(m_lock);
        if (error && !packing->error)
            packing->error = error;
        last = ++packing->packed == packing->picture->GetPng().Count();
    }
    if (last)
        Finish(*packing, progress);
}

void CBatchRender::Finish(Packing& packing, CProgressBar& progress) noexcept
{
    try
    {
        if (packing.error)
            std::rethrow_exception(packing.error);
        (*m_write)(m_outputs[packing.index], packing.picture->GetPng());
        packing.picture.reset();
        EndInput(false, progress);
    }
    catch (...)
    {
        packing.picture.reset();
        Fail(packing.index, progress);
    }
}

void CBatchRender::Fail(std::size_t index, CProgressBar& progress) noexcept
{
    const bool retry = !m_alone && RanOutOfMemory();
    if (retry)
        m_retry[index] = 1;
    else
    {
        ReportFailure(m_inputs[index], progress);
        m_failed = true;
    }
    EndInput(retry, progress);
}

void CBatchRender::RetryAlone(CProgressBar& progress) noexcept
{
    m_alone = true;
    for (std::size_t index = 0; index < m_inputs.size(); ++index)
    {
        if (!m_retry[index])
            continue;
        try
        {
            std::unique_ptr<CGeoGrid> grid = std::make_unique<CGeoGrid>();
            const std::unique_ptr<CRenderedPicture> picture =
                (*m_picture)(*grid, m_inputs[index], m_outputs[index]);
            // The picture's bands need the grid's room more than the grid.
            grid.reset();
            picture->GetPng().PackOnFreeCores();
            (*m_write)(m_outputs[index], picture->GetPng());
            EndInput(false, progress);
        }
        catch (...)
        {
            Fail(index, progress);
        }
    }
}

void CBatchRender::EndInput(bool retried, CProgressBar& progress) noexcept
{
    if (!retried)
        Advance(progress);
    if (m_alone)
        return;
    const std::lock_guard lock(m_lock);
    --m_taken;
    m_changed.notify_all();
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
