#pragma once

#include "framework/MenuResource.h"

#include <span>

// The pop-ups of menu resource `id` from left to right; empty when there is no such menu.
std::span<const MenuPopup> LoadResourceMenu(UINT id);
