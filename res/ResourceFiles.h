#pragma once

#include "base/Types.h"

#include <QByteArray>

// The image resources compiled in with Qt's resource system (the icons' files are named by the
// resource module, res/ProgramResources.h).

// The whole .bmp file of bitmap resource `id`; empty when there is no such bitmap.
QByteArray LoadResourceBitmap(UINT id);
