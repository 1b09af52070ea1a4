// Picture export: a rectangle of the current page drawn into an enhanced
// metafile or a placeable Windows metafile, for the clipboard and for
// picture files. A picture holds the selected objects only.
//
// Both kinds use one resolution, the sketch resolution (a sketch unit is
// 1/100 inch of paper at the default), so an enhanced metafile's frame and a
// placeable header's units per inch give the same size. The picture scale
// (the preferences' picture enlargement) multiplies the drawing; for a
// Windows metafile it is lowered until the window's extent, origin and the
// header's right and bottom fit 16 bits.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "platform/device_context.h"

struct DrawPort;

namespace winport {

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr int32_t kPlaceableHeaderBytes = 22;

enum class PictureKind : int32_t {
  kEnhanced = 0,
  kWindows = 1,
};

// What output preparation computes for a rectangle.
struct PictureLayout {
  int32_t scale;          // the picture scale in effect (1, 2, 4 or 8; lowered for Windows metafiles)
  int32_t resolution;     // the sketch resolution
  DcRect drawLimit;       // the port's drawing limit and update rectangle, output units
  DcRect frame;           // the picture's frame in 0.01 mm (enhanced metafiles)
  DcSize windowExtent;
  DcPoint windowOrigin;
  DcSize viewportExtent;  // enhanced metafiles: device pixels of the reference device
};

/* The layout of a rectangle (sketch units) for a kind, picture scale and sketch resolution. */
PictureLayout LayoutPicture(const Rect16& rect, PictureKind kind, int32_t pictureScale, int32_t resolution);

/* The 22-byte placeable header of a picture of the rectangle: right and bottom the scaled size. */
void PlaceableHeader(const Rect16& rect, int32_t scale, int32_t unitsPerInch, uint8_t out[kPlaceableHeaderBytes]);

/*
** Draws the current page's rectangle for a picture through a context: the
** output state for picture export, number fonts for the resolution, the
** print bounds, the background, interior mask pass and fade layer, then the
** selected objects, and output mode ends. With mapping the layout's window
** and viewport are set on the context (a raster context drawing the same
** picture for comparison goes without). False without a current page or
** for an empty rectangle (a picture of nothing is not made).
*/
bool DrawPicture(DeviceContext* dc, const Rect16& rect, PictureKind kind, bool mapping, PictureLayout* layout);

// An enhanced metafile in memory: its bytes and frame.
struct EnhancedMetafile {
  std::vector<uint8_t> bytes;
  DcRect frame;  // 0.01 mm
};

/*
** The current page's rectangle as an enhanced metafile with the
** description "Dravelin"; written to the file when fileName is not null.
** False when the metafile cannot be made (or the file written).
*/
bool WriteEnhancedMetafile(const Rect16& rect, const char* fileName, EnhancedMetafile* out);

/*
** The rectangle as a Windows metafile in memory: the records after the
** placeable header, the scale used and the frame in 0.01 mm. False when it
** cannot be made.
*/
bool WriteWindowsMetafile(const Rect16& rect, std::vector<uint8_t>* bytes, int32_t* scale, DcRect* frame);

/*
** The rectangle as a placeable Windows metafile file through the engine's
** file streams: 100 when the metafile cannot be made, else the streams'
** codes, the largest kept.
*/
ResultCode WritePlaceableMetafile(const Rect16& rect, const char* path);

}  // namespace winport
