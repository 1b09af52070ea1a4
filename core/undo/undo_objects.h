// The object entries of undo records (created, deleted, hidden and shown
// objects, selections and the motion state). Internal to the undo code.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

/* Tells the object entries the stored code of the record being replayed. */
void BeginObjectReplay(int16_t storedCode);

/* Applies an entry of a type the undo code owns. */
ResultCode ApplyObjectEntry(int32_t undo, uint32_t type, uint32_t length, uint32_t* payload, uint32_t* following,
                            uint32_t followingWords);
