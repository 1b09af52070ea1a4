/*
 * Supplies an empty body, so calls link and return at once.
 */
#include "interact/toolfolder/stand_ins.h"

void RunDocumentOptions(int32_t /*view*/) {}
