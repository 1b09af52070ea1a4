// Playing pictures: the records of an enhanced metafile or of a placeable
// Windows metafile drawn onto any DeviceContext (the raster back end, for
// tests of the recorders and for metafile pictures in documents). Every
// length and count of the input is checked before it is read: a damaged
// picture stops at the damaged record and answers false, never reads
// outside the bytes.
#pragma once

#include <cstdint>
#include <span>

#include "platform/device_context.h"

struct PlayOptions {
  // Apply the picture's mapping records. Off, they are skipped and the
  // records' logical coordinates are drawn through the context's own mapping.
  bool applyMapping = true;
};

struct PlayStats {
  int32_t records = 0;         // records read, header and end included
  int32_t groupsBegun = 0;     // group-begin comments
  int32_t groupsEnded = 0;     // group-end comments
  int32_t shapes = 0;          // lines, polylines, polygons, boxes, arcs, texts and blits drawn
  int32_t objectsCreated = 0;  // pens, brushes and fonts
};

/* Plays an enhanced metafile; true when it was read to its end record. */
bool PlayEnhancedMetafile(std::span<const uint8_t> bytes, DeviceContext* dc, const PlayOptions& options,
                          PlayStats* stats);

/*
** Plays a Windows metafile, with or without its 22-byte placeable header;
** true when it was read to its end record.
*/
bool PlayWindowsMetafile(std::span<const uint8_t> bytes, DeviceContext* dc, const PlayOptions& options,
                         PlayStats* stats);
