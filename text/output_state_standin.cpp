// Storage of the output state until the engine's display-state storage
// holds it (it then defines g_outputState and this file goes).
#include "core/output_state.h"

OutputState g_outputState = kScreenOutputState;
