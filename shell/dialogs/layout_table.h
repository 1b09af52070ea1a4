// The resizable layout of a dialog that keeps its controls where its
// template put them: a table of {control id, flags, minimum height} rows,
// ended by id 0, says for each control how its edges follow a change of the
// dialog's client size. Dialogs built on Qt's layouts do not need it; it is
// kept for the dialogs whose controls keep absolute places.
#pragma once

#include <cstdint>
#include <span>

// What a row's flags ask. The first set horizontal bit of 0x01, 0x02, 0x04
// applies, and the first set vertical bit of 0x10, 0x20, 0x40, 0x80.
enum LayoutFlag : uint16_t {
  kLayoutGrowRight = 0x01,   // the right edge follows the width change
  kLayoutMoveRight = 0x02,   // moves right by the width change
  kLayoutHalfRight = 0x04,   // moves right by half of it
  kLayoutGrowDown = 0x10,    // the bottom edge follows the height change
  kLayoutMoveDown = 0x20,    // moves down by the height change
  kLayoutHalfDown = 0x40,    // moves down by half of it
  kLayoutUpperGroup = 0x80,  // with 0x10 a member of the upper growing group; alone, its bottom follows that group
  kLayoutLowerGroup = 0x100, // with 0x10 or 0x20 a member of the lower growing group
};

struct LayoutEntry {
  uint16_t id;             // 0 ends the table
  uint16_t flags;          // LayoutFlag bits
  uint16_t minimumHeight;  // read for the growing groups' members only
};

// One control's rectangle in client coordinates, right and bottom
// exclusive; a control the dialog does not have is skipped.
struct LayoutRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  bool exists;
};

/*
** Moves the rectangles (rects[i] belongs to table[i]) from the reference
** client size to the new one, which becomes the reference. Odd changes split
** in half are corrected by one pixel so that half-moved controls stay
** centred; a growing group grows at least as far as its members' minimum
** heights need, and the other group takes the rest of the height change.
*/
void LayoutResizableDialog(std::span<const LayoutEntry> table, std::span<LayoutRect> rects, int32_t* referenceWidth,
                           int32_t* referenceHeight, int32_t newWidth, int32_t newHeight);
