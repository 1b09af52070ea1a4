/*
 * Accepts the request and does nothing, whatever the arguments.
 */
#include "kinds/locus_check.h"

void RestartLocusCheckTask(int32_t menuEntry, int32_t restart) {}
