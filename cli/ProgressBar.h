#pragma once

#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <string>

// A bar of the files done so far on one line of a stream, for several threads at once. Hidden,
// it draws nothing and passes the reports through, so that a log holds only the reports.
class CProgressBar
{
public:
    CProgressBar(std::ostream& out, std::size_t total, bool shown);

    // One more file is done.
    void Advance();
    // A line of its own above the bar.
    void Report(const std::string& line);
    // Leaves the bar as it ends, on a line of its own.
    void Finish();

private:
    void Draw();

    std::ostream& m_out;
    std::size_t m_total;
    bool m_shown;
    std::size_t m_done = 0;
    std::mutex m_lock;
};
