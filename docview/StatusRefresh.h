#pragma once

// The status bar's two refresh entry points. The application's main frame provides them; the
// view calls them while it paints and while the pointer moves over it.

// Refreshes the zoom and size panes.
void RefreshViewStatus();
// Refreshes the cursor, height and block-kind panes for cell (x, y); a cell outside the grid
// shows the dash text.
void RefreshCellStatus(int x, int y);
