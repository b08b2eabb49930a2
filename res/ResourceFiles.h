#pragma once

#include "platform/Types.h"

#include <QByteArray>
#include <QIcon>

// The image resources compiled in with Qt's resource system.

// Icon resource `id` with each of its images; a null icon when there is no such icon.
QIcon LoadResourceIcon(UINT id);

// The whole .bmp file of bitmap resource `id`; empty when there is no such bitmap.
QByteArray LoadResourceBitmap(UINT id);
