// The fixed parameters of transformed images in previous-version documents:
// the two values an old record stores become the image's parameter block
// (kinds/transforms/transforms.h). Installed as a service of the reader's
// payload table (core/document/previous/old_payloads.h).
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "core/base/result_code.h"

/*
** The parameter block of the construction from the first and second stored
** values, consumed in the block's item order: an angle (radians) gives the
** unit direction and its value in the page's angle unit; a ratio is taken as
** it is; a distance (the writer's pixels at pixelsPerInch) becomes its value
** in the page's distance unit and the pixels of that value here, the second
** distance of constructions 21 and 23 negated (y upwards). The fixed polar
** translation (25) takes the angle from the first value and the length
** from the second. 0 and no list for a construction without a block; 100
** when memory is short.
*/
ResultCode OldTransformValues(int32_t code, double first, double second, double pixelsPerInch, HandleList* values);

/* Fills the service of the reader's payload table; idempotent. */
void InstallOldTransformValues();
