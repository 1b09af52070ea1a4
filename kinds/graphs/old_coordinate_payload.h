// The previous-version reader's payload of coordinate systems, registered in
// its payload table (core/document/previous/old_payloads.h).
//
//   16 bytes (read past); the record's parents are the objects the system
//   is made from (an origin and a unit point, a unit circle, or an origin
//   and a unit distance, by the old construction index 50, 51, 55 or 56)
//
// The system is made by CreateCoordinateSystem from those objects selected,
// with the grid form of the header's inverted grid flag, and remembered
// (with its two axes) for the axis records, the intersection fixes and the
// coordinate tokens of calculations that follow.
#pragma once

#include <cstdint>

/* The CreateCoordinateSystem source flags of an old construction index (0 for one the format does not name). */
int32_t OldCoordinateSystemFlags(int32_t oldConstruction);

/* Fills the payload table's entry of kind 8; idempotent. */
void InstallOldCoordinatePayload();
