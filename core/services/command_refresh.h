// Stale command-state groups. The command rows fall into 16 state groups;
// when something a group depends on changes (the selection, the undo chain,
// the page, the Shift state), the code that changed it marks the group
// stale, and an idle task of priority 20 refreshes one stale group per idle
// pass. Marking is a service below the model, which marks groups as it
// changes; refreshing a group is the menu model's (core/commands/
// command_state.*), which installs its refresher while it holds menu entries.
// Without a refresher a pass only forgets its group.
#pragma once

#include <cstdint>

struct IdleTask;

inline constexpr int32_t kCommandGroupCount = 16;
inline constexpr int32_t kCommandRefreshPriority = 20;

/* Marks a group (0-15) stale and queues the refresh task unless it is queued. */
void MarkCommandStateStale(int32_t group);

/* The stale groups, bit n for group n. */
uint32_t StaleCommandGroups();

/* Forgets every stale group without refreshing, and unqueues the refresh (tests). */
void ClearStaleCommandGroups();

/*
** The refresh task: takes the lowest stale group off the mask, hands it to
** the refresher, and answers whether groups remain. An ordinary idle pass
** refreshes one group; a flush refreshes every stale group in one call, in
** the same order, telling the refresher which calls follow another of the
** same call (nothing else runs between them).
*/
int32_t RefreshCommandState(IdleTask* task, int32_t mode);

/* Runs the pending refresh to its end (before key and command messages and menu commands). */
void FlushCommandState();

/*
** What refreshes one group's menu entries; null for none. `sameRun` is true
** when the call follows the refresh of another group in the same flush, with
** nothing run between them.
*/
using CommandGroupRefresher = void (*)(int32_t group, bool sameRun);
void SetCommandGroupRefresher(CommandGroupRefresher refresh);
