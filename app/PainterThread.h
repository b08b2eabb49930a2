#pragma once

// Qt's raster painter splits large fills and image conversions over the threads of Qt's global
// thread pool and waits until they are done; a pool thread that cannot start (a limit on the
// address space) leaves it waiting for ever, with the window unpainted. So the pool gets one
// thread with a small stack, started here and kept for the program's life: the painter never
// needs to start a thread again. False when not even that thread can start.
bool PinPainterThread();
