// The engine's idle step as the shell runs it: IdleUpdate of the window
// side's services when the program has it, else the least step (the front
// page's idle queue and its repaint).
#pragma once

#include <cstdint>

/* One idle step; true while the engine's idle queue holds work. */
bool EngineIdleStep(int32_t idleCount);
