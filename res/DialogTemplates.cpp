/*
 * Describes the progress dialog as constant data, and finds a dialog by its id and a control by
 * its id within a dialog. The pointers handed out lead into the tables themselves, so callers must
 * not free them.
 */
#include "res/DialogTemplates.h"

#include "framework/WindowStyles.h"
#include "res/Resource.h"

#include <algorithm>

namespace
{

// A caption line above a progress bar, with nothing to press.
constexpr DialogControl PROGRESS_CONTROLS[] = {
    {IDC_PROGRESS_TEXT,
     "Static",
     "Static",
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT,
     {7, 7, 276, 8}},
    {IDC_PROGRESS_BAR,
     "msctls_progress32",
     "",
     WS_CHILD | WS_VISIBLE | PBS_SMOOTH,
     {7, 20, 276, 11}},
};

// The controls keep a margin of 7: the width 290 - 2 * 7 leaves them 276, and the bar ends at 20 +
// 11 = 31, which is 7 above the bottom edge at 38.
constexpr DialogTemplate PROGRESS = {
    WS_POPUP | WS_THICKFRAME | DS_SETFONT | DS_FIXEDSYS,
    0,
    {0, 0, 290, 38},
    "",
    {"MS Shell Dlg", 8, 400, false, 1},
    PROGRESS_CONTROLS,
};

} // namespace

const DialogControl* DialogTemplate::FindControl(UINT id) const
{
    const auto found = std::find_if(controls.begin(), controls.end(),
                                    [id](const DialogControl& c) { return c.id == id; });
    return found != controls.end() ? &*found : nullptr;
}

const DialogTemplate* LoadResourceDialog(UINT id)
{
    if (id == IDD_PROGRESS)
        return &PROGRESS;
    return nullptr;
}
