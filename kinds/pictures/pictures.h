// Pictures (kind 16, type 61): an image pasted from the clipboard, free
// (construction 0, placed by its own frame), pinned at a point (86: its
// top-left corner follows the point) or framed by two points (87: the
// rectangle between them). The image itself is held, streamed and drawn by
// the window side (core/services/ui_pictures.h); this is the object: its
// kind data, the frame and its computes, the geometry and size records, the
// paste, and copying the image. Resizing with the handles is in
// kinds/pictures/picture_resize.h.
//
// Screen values are computed in 32 bits and clamped to +-30000, so a picture
// near the edge of the sketch never wraps.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "kinds/data/picture_kind_data.h"

struct SketchObject;
struct TransferContext;

inline constexpr int32_t kTypePicture = 61;
// The geometry record: left, top, right and bottom as 32-bit integers.
inline constexpr int32_t kPictureGeometryBytes = 16;
// The size record: width, height, natural width and natural height as i16.
inline constexpr int32_t kPictureSizeBytes = 8;

/* The picture's kind data, or null for an object that is not a picture of an installed kind. */
PictureKindData* PictureOf(SketchObject* picture);
const PictureKindData* PictureOf(const SketchObject* picture);

/* A coordinate clamped to the screen range, +-30000. */
int16_t ClampToScreen(int64_t v);

/*
** The kind's init: no image; with a size record (a document's kind data or
** a copy's) its width, height and natural size. Called with a null object
** it has nothing to release.
*/
int InitPicture(SketchObject* picture, void* size);

/* The kind's free: the image goes (FreePictureData). */
void DestroyPicture(SketchObject* picture);

/*
** Width and height from the frame, and the defined flag: a picture is
** defined when both are nonzero.
*/
void UpdatePictureFrame(SketchObject* picture);

/*
** The geometry record (chunk 2216): the frame's four values as 32-bit
** signed integers, 16 bytes in the memory image and the stored record. Read
** back, each value is clamped to the screen range and the frame normalised
** (right >= left, bottom >= top); width, height and the defined flag follow.
** Written in the handheld layout (variant below 3, which has no pictures):
** 10, so the picture is left out.
*/
ResultCode StreamPictureGeometry(TransferContext* context);

/*
** The size record (chunk 2316, 8 bytes): width, height, natural width and
** natural height; read into the creation record (PictureSizeRecord) of a
** picture being made. 10 for the handheld layout, as above.
*/
ResultCode StreamPictureKindData(TransferContext* context);

/*
** Pastes the clipboard's picture on the current page: pinned at the point
** when exactly one point is selected (86), framed by the two when exactly
** two are (87, the one selected first is the frame's first corner), else
** free (0). Without a picture on the clipboard nothing happens. One
** construction transaction makes the picture, in the page's background
** colour, its top-left at the place of a new picture, its frame from the
** image (SetPictureData), and selects it; when it cannot be made the image
** is freed. Returns the picture, or null.
*/
SketchObject* PastePicture();

/*
** Gives the target picture the source's image, through a memory stream: the
** source's chunks are written (WritePictureChunks) and read back into the
** target chunk by chunk (ReadPictureChunk) until a read answers other than
** 0; unless that answer is 22 (end of data), the target's image is freed
** again. Returns that last answer (22 when the copy went through).
*/
ResultCode CopyPictureData(SketchObject* target, const SketchObject* source);

/* Fills the picture kind's table entries, its computes and its undo entry; idempotent. */
void InstallPictureKind();
