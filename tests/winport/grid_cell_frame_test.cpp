// The Iterate dialog's cell painter: the fill of editable cells by whether
// they are current, the two-pixel sunken edge, the contents clipped to the
// interior (or to the cell), and the clip taken away afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "platform/dc_text_port.h"
#include "tests/support/fake_text_port.h"
#include "tests/winport/recording_dc.h"
#include "winport/grid_cell_frame.h"

namespace {

constexpr DcColor kRed = DcRgb(255, 0, 0);
constexpr DcColor kWhiteSurface = DcRgb(255, 255, 255);

DcColor Role(QPalette::ColorRole role) {
  const QColor c = QApplication::palette().color(QPalette::Active, role);
  return DcRgb(static_cast<uint32_t>(c.red()), static_cast<uint32_t>(c.green()), static_cast<uint32_t>(c.blue()));
}

/* Contents that paint the whole surface red: what shows is what the clip lets through. */
void PaintEverything(TextPort* port, void* called) {
  port->FillRect({0, 0, 40, 30}, kRed);
  *static_cast<bool*>(called) = true;
}

TEST(GridCellFrame, AnEditableCellIsFilledEdgedAndClippedToItsInterior) {
  for (const bool current : {true, false}) {
    RecordingDc dc(40, 30);
    DcTextPort port(&dc);
    const TextRect cell{5, 5, 35, 25};
    bool called = false;
    winport::DrawGridCellFrame(&port, &cell, 1, current ? 1 : 0, PaintEverything, &called);
    EXPECT_TRUE(called);
    // The edge: outer ring dark over light, inner ring shadow over midlight.
    EXPECT_EQ(dc.GetPixel(5, 10), Role(QPalette::Dark));
    EXPECT_EQ(dc.GetPixel(10, 5), Role(QPalette::Dark));
    EXPECT_EQ(dc.GetPixel(6, 10), Role(QPalette::Shadow));
    EXPECT_EQ(dc.GetPixel(34, 10), Role(QPalette::Light));
    EXPECT_EQ(dc.GetPixel(10, 24), Role(QPalette::Light));
    EXPECT_EQ(dc.GetPixel(33, 10), Role(QPalette::Midlight));
    // Inside the edge the contents; outside the cell nothing.
    EXPECT_EQ(dc.GetPixel(7, 7), kRed);
    EXPECT_EQ(dc.GetPixel(32, 22), kRed);
    EXPECT_EQ(dc.GetPixel(2, 2), kWhiteSurface);
    EXPECT_EQ(dc.GetPixel(37, 27), kWhiteSurface);
    // The clip is taken away afterwards.
    port.FillRect({0, 0, 3, 3}, kRed);
    EXPECT_EQ(dc.GetPixel(1, 1), kRed);
  }
  // The fill: the window colour for the current cell, the button face for the others.
  for (const bool current : {true, false}) {
    RecordingDc dc(40, 30);
    DcTextPort port(&dc);
    const TextRect cell{5, 5, 35, 25};
    winport::DrawGridCellFrame(&port, &cell, 1, current ? 1 : 0, [](TextPort*, void*) {}, nullptr);
    EXPECT_EQ(dc.GetPixel(20, 15), Role(current ? QPalette::Base : QPalette::Button)) << current;
  }
}

TEST(GridCellFrame, OtherCellsAreOnlyClippedToThemselves) {
  RecordingDc dc(40, 30);
  DcTextPort port(&dc);
  const TextRect cell{5, 5, 35, 25};
  bool called = false;
  winport::DrawGridCellFrame(&port, &cell, 0, 0, PaintEverything, &called);
  EXPECT_EQ(dc.GetPixel(5, 5), kRed);
  EXPECT_EQ(dc.GetPixel(34, 24), kRed);
  EXPECT_EQ(dc.GetPixel(4, 5), kWhiteSurface);
  EXPECT_EQ(dc.GetPixel(35, 24), kWhiteSurface);
  // A port without a device context only gets its contents.
  FakeTextPort fake;
  called = false;
  winport::DrawGridCellFrame(&fake, &cell, 1, 1, PaintEverything, &called);
  EXPECT_TRUE(called);
  EXPECT_EQ(fake.CallsOf("fill").size(), 1u);
}

}  // namespace
