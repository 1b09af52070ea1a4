/*
 * Paints a grid cell in a fixed order: background, sunken edge, then the contents under a clip
 * that keeps them off the edge. The clip is set between saving and restoring the context, so it
 * ends with the cell. Without a device context or a cell, the contents callback still runs, but
 * unclipped.
 */
#include "winport/grid_cell_frame.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

#include "platform/dc_text_port.h"
#include "platform/device_context.h"

namespace winport {

namespace {

DcColor RoleColour(const QPalette& palette, QPalette::ColorRole role) {
  const QColor c = palette.color(QPalette::Active, role);
  return DcRgb(static_cast<uint32_t>(c.red()), static_cast<uint32_t>(c.green()), static_cast<uint32_t>(c.blue()));
}

void Fill(DeviceContext* dc, const DcRect& box, DcColor colour) {
  // Narrow boxes give empty strips, such as the top side of a ring one pixel wide; they are
  // skipped before a brush is made.
  if (box.right <= box.left || box.bottom <= box.top) return;
  const DcObject brush = dc->CreateSolidBrush(colour);
  dc->FillRect(box, brush);
  dc->DeleteObject(brush);
}

/* One ring of the edge inside the box: the top and left sides in one colour, the bottom and right in the other. */
void Ring(DeviceContext* dc, const DcRect& box, DcColor topLeft, DcColor bottomRight) {
  // The top and left strips stop one pixel short, so the top-right and bottom-left corners take
  // the second colour. In a box from 0 to 10 the top strip covers x 0 to 8 and the right strip x
  // 9.
  Fill(dc, {box.left, box.top, box.right - 1, box.top + 1}, topLeft);
  Fill(dc, {box.left, box.top, box.left + 1, box.bottom - 1}, topLeft);
  Fill(dc, {box.left, box.bottom - 1, box.right, box.bottom}, bottomRight);
  Fill(dc, {box.right - 1, box.top, box.right, box.bottom}, bottomRight);
}

}  // namespace

void DrawGridCellFrame(TextPort* port, const TextRect* cell, int32_t editable, int32_t current,
                       GridCellContents contents, void* data) {
  auto* dcPort = dynamic_cast<DcTextPort*>(port);
  DeviceContext* dc = dcPort ? dcPort->Dc() : nullptr;
  if (!dc || !cell) {
    if (contents) contents(port, data);
    return;
  }
  const int32_t saved = dc->SaveDc();
  DcRect clip = {cell->left, cell->top, cell->right, cell->bottom};
  if (editable) {
    const QPalette palette = QApplication::palette();
    Fill(dc, clip, RoleColour(palette, current ? QPalette::Base : QPalette::Button));
    Ring(dc, clip, RoleColour(palette, QPalette::Dark), RoleColour(palette, QPalette::Light));
    const DcRect inner = {clip.left + 1, clip.top + 1, clip.right - 1, clip.bottom - 1};
    Ring(dc, inner, RoleColour(palette, QPalette::Shadow), RoleColour(palette, QPalette::Midlight));
    // An editable cell from 0 to 20 leaves 2 to 18 for its contents.
    clip = {clip.left + kGridCellEdge, clip.top + kGridCellEdge, clip.right - kGridCellEdge,
            clip.bottom - kGridCellEdge};
  }
  dc->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
  if (contents) contents(port, data);
  // Without going back to the saved level, the narrowed clip would also cut whatever is drawn
  // next.
  if (saved > 0) dc->RestoreDc(saved);
}

}  // namespace winport
