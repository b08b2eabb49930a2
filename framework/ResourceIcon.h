#pragma once

#include "base/Types.h"

#include <QIcon>

// Icon nID of the installed resource module with each of its images; a null icon without it.
QIcon AfxLoadIcon(UINT nID);
