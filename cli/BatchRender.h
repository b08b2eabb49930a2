#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CGeoGrid;
class CPngBands;
class CProgressBar;
class CRenderedPicture;

// Renders several geodata files into one folder, NAME.png for each input NAME.dat, on all
// cores. Each worker loads one file at a time into a grid of its own, which it keeps from file
// to file, so that its memory is faulted in once, and makes the file's picture; the bands of
// every picture's PNG are then packed by whichever workers are free, so that the last files of
// a batch are shared out over the cores instead of one worker taking each alone. A worker loads
// the next file before it packs bands, while fewer files are in hand than there are workers and
// one more, so that a file's load overlaps the packing of the others. A file that fails is reported
// by name and the others are still written. A file that runs out of memory while the workers
// are at work is tried again alone once they have ended (the grids and pictures they kept,
// their stacks and helpers given back), and reported only when it fails alone too.
class CBatchRender
{
public:
    // The picture of one input file, loaded into `grid`, which may hold an earlier file; raises
    // CToolError on failure. The picture reads the grid no more once made.
    using PictureJob = std::function<std::unique_ptr<CRenderedPicture>(
        CGeoGrid& grid, const std::string& input, const std::string& output)>;
    // Writes the packed PNG to the output file; raises CToolError on failure.
    using WriteJob = std::function<void(const std::string& output, const CPngBands& png)>;

    // Makes the folder when it is missing. Raises CToolError when folder cannot be a folder, two
    // inputs would write the same output or an output is one of the inputs.
    CBatchRender(const std::vector<std::string>& inputs, const std::string& folder);

    // Renders every input, with a progress bar on standard error when it is a terminal, and
    // returns the tool's exit status: a file error when any input failed. Workers that the
    // system cannot start leave their files to the others and to the calling thread.
    int Run(const PictureJob& picture, const WriteJob& write);

    // NAME.png for NAME.dat.
    static std::string OutputName(const std::string& input);

private:
    // A picture whose PNG bands are being packed, and how far.
    struct Packing
    {
        std::size_t index = 0;
        std::unique_ptr<CRenderedPicture> picture;
        int claimed = 0;
        int packed = 0;
        // The first band's failure, which the file reports in place of being written.
        std::exception_ptr error;
    };

    void CheckOutputsDiffer() const;
    std::size_t WorkerCount() const;
    // A worker's loop: loads the next input while there is room for its picture, otherwise
    // packs a band of the last picture it made, or else of the oldest one waiting, until
    // nothing is left; nothing escapes it.
    void Work(CProgressBar& progress) noexcept;
    // The picture of the band to claim next: the worker's own while it has bands left, the
    // oldest waiting otherwise; none when every band is claimed. Taken off the waiting pictures
    // with its last band. Under m_lock.
    std::shared_ptr<Packing> ClaimBand(const std::shared_ptr<Packing>& own);
    // Whether a worker may take the next input now. Under m_lock.
    bool CanTakeInput() const;
    // Whether no more bands can come to be packed. Under m_lock.
    bool IsAllClaimed() const;
    // Makes the input's picture with the worker's grid, made first if it has none, and leaves
    // its bands to the workers; or ends the input with its failure and returns none. Called
    // outside m_lock.
    std::shared_ptr<Packing> MakePicture(std::size_t index, CProgressBar& progress,
                                         std::unique_ptr<CGeoGrid>& grid);
    // Packs a claimed band, and writes the file when it is the picture's last.
    void PackBand(const std::shared_ptr<Packing>& packing, int band, CProgressBar& progress);
    // Writes the file of a picture whose every band is packed, or reports why it could not.
    void Finish(Packing& packing, CProgressBar& progress) noexcept;
    // Tells why the input failed, or, for a lack of memory beside the other workers, leaves it
    // to be tried again alone. Called while the failure is being handled.
    void Fail(std::size_t index, CProgressBar& progress) noexcept;
    // Once the workers have ended: each input left over, one at a time with a grid of its own.
    void RetryAlone(CProgressBar& progress) noexcept;
    // An input is done with: the room for another picture, and one more file on the bar.
    void EndInput(bool retried, CProgressBar& progress) noexcept;
    static void Advance(CProgressBar& progress) noexcept;
    // Whether the failure being handled is a lack of memory.
    static bool RanOutOfMemory() noexcept;
    // Tells why the input being handled failed.
    static void ReportFailure(const std::string& input, CProgressBar& progress) noexcept;
    static void WriteLineUnbuffered(std::string_view name, std::string_view text) noexcept;

    std::vector<std::string> m_inputs;
    std::vector<std::string> m_outputs;
    const PictureJob* m_picture = nullptr;
    const WriteJob* m_write = nullptr;
    // Set by the worker that left the input for a try alone; sized before any worker starts.
    std::vector<char> m_retry;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Under m_lock: the workers that have started, the next input to take, the inputs taken and
    // not yet done with (one a worker and one more, made while the others are packed), those
    // whose picture is being made, and the pictures with bands left to claim, oldest first.
    std::size_t m_workers = 0;
    std::size_t m_next = 0;
    std::size_t m_taken = 0;
    std::size_t m_making = 0;
    std::deque<std::shared_ptr<Packing>> m_unclaimed;
    // Set once the workers have ended, for the inputs tried again.
    bool m_alone = false;
    std::atomic<bool> m_failed{false};
};
