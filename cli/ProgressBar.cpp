/*
 * Redraws one status line in place while several threads report. Advance, Report and Finish take
 * the mutex before they touch the count or the stream, and Draw relies on its caller for that.
 */
#include "cli/ProgressBar.h"

#include <ostream>

namespace
{
constexpr std::size_t BAR_WIDTH = 40;
// Back to the line's start and clear it.
const char s_clearLine[] = "\r\033[K";
} // namespace

CProgressBar::CProgressBar(std::ostream& out, std::size_t total, bool shown)
    : m_out(out), m_total(total), m_shown(shown)
{
    if (m_shown)
        Draw();
}

void CProgressBar::Advance()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    ++m_done;
    if (m_shown)
        Draw();
}

void CProgressBar::Report(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_shown)
        m_out << s_clearLine;
    m_out << line << '\n';
    if (m_shown)
        Draw();
}

void CProgressBar::Finish()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_shown)
        m_out << '\n' << std::flush;
}

void CProgressBar::Draw()
{
    // With 3 of 8 files done, 3 * 40 / 8 fills 15 cells; a total of 0 shows a full bar. Otherwise
    // m_done must not pass m_total, as the unsigned padding would wrap.
    const std::size_t filled = m_total == 0 ? BAR_WIDTH : m_done * BAR_WIDTH / m_total;
    m_out << s_clearLine << '[' << std::string(filled, '#') << std::string(BAR_WIDTH - filled, ' ')
          << "] " << m_done << '/' << m_total << std::flush;
}
