#pragma once

#include "base/Types.h"

// The string table: the text of string resource `id`, or null when the table has no such string.
// The text before a "\n" is a menu item's status-bar prompt.
const char* LoadResourceString(UINT id);
