#pragma once

#include "framework/Accel.h"

#include <span>

// The entries of accelerator table `id` in their order; empty when there is no such table.
std::span<const ACCEL> LoadResourceAccelerators(UINT id);
