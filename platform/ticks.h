// The platform's millisecond tick source: monotonic, wrapping at 2^32.
#pragma once

#include <cstdint>

uint32_t PlatformTickCount();
