// The background check whether the selection can define a locus, as the page
// code sees it: stopping it when a page becomes the front page.
#pragma once

#include <cstdint>

/*
** Removes the check task when it is queued; with restart, starts the check
** again for the menu entry. Least form: the check is not built yet, so
** there is never a task to remove or start.
*/
void RestartLocusCheckTask(int32_t menuEntry, int32_t restart);
