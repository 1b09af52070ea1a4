/*
 * Holds the process-wide hook table, whose entries all start null.
 */
#include "core/model/layer_hooks.h"

namespace layer_hooks_detail {
LayerHooks g_hooks = {};
}

LayerHooks* MutableLayerHooks() { return &layer_hooks_detail::g_hooks; }

void ResetLayerHooks() { layer_hooks_detail::g_hooks = {}; }
