/*
 * Collects stale groups in one 32-bit mask, so marking a group twice changes nothing.
 */
#include "core/command_state.h"

namespace {
uint32_t g_staleGroups = 0;
}

void MarkCommandStateStale(int32_t group) {
  if (group < 0 || group >= kCommandGroupCount) return;
  g_staleGroups |= 1u << group;
}

uint32_t StaleCommandGroups() { return g_staleGroups; }

void ClearStaleCommandGroups() { g_staleGroups = 0; }
