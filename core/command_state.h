// Command-state groups: code everywhere marks the groups whose menu states a
// change may affect (selection changes mark 1, 7, 8 and 14; adding an object
// to the order 12; ...), and the state of their items is recomputed later.
//
// Least form: the stale groups are kept as a mask that the command-state
// refresh will consume; nothing is queued yet.
#pragma once

#include <cstdint>

inline constexpr int32_t kCommandGroupCount = 16;

/* Marks command-state group 0-15 stale; other numbers are ignored. */
void MarkCommandStateStale(int32_t group);

/* The stale groups, bit g for group g. */
uint32_t StaleCommandGroups();

/* Forgets every stale group (what the refresh does once it has run; tests). */
void ClearStaleCommandGroups();
