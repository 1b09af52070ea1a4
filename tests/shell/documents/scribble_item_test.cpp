// The document as an embedding holder keeps it, with a test holder in place
// of a container program: the native document stored as bytes and read
// back, the extent in 0.01 mm, the sketch drawn into the holder's context.
#include "shell/documents/scribble_item.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "platform/raster_dc_qt.h"
#include "shell/documents/scribble_doc.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/test_constructions.h"

namespace {

int32_t ObjectCount(const Sketch* page) {
  int32_t n = 0;
  for (const SketchObject* o = page->firstObject; o; o = o->orderNext) ++n;
  return n;
}

using ScribbleItemTest = ShellFixture;

TEST_F(ScribbleItemTest, TheDocumentGoesIntoTheHolderAndComesBackWhole) {
  Sketch* second = nullptr;
  ASSERT_EQ(AddPage(doc()->EngineDocument(), &second, kDocumentPages), kResultOk);
  {
    ScopedCurrentPage current(page());
    ASSERT_NE(FreePoint(30, 40), nullptr);
    ASSERT_NE(FreePoint(60, 20), nullptr);
  }
  CScribbleItem* item = doc()->OnGetEmbeddedItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(doc()->OnGetEmbeddedItem(), item);  // one item per document
  ServerArchive archive;
  // Only the document's own embedded item stores the document.
  CScribbleItem stray(doc());
  EXPECT_FALSE(stray.Serialize(&archive));
  EXPECT_TRUE(archive.bytes.empty());
  ASSERT_TRUE(item->Serialize(&archive));
  ASSERT_GE(archive.bytes.size(), 4u);
  EXPECT_EQ(std::string(archive.bytes.begin(), archive.bytes.begin() + 4), "DVL4");

  CScribbleDoc held;
  ASSERT_TRUE(held.OnNewDocument());
  CScribbleItem* back = held.OnGetEmbeddedItem();
  archive.storing = false;
  ASSERT_TRUE(back->Serialize(&archive));
  ASSERT_NE(held.EngineDocument(), nullptr);
  EXPECT_EQ(held.EngineDocument()->owner, &held);
  ASSERT_EQ(held.EngineDocument()->pageCount, 2);
  EXPECT_EQ(ObjectCount(held.EngineDocument()->pages[0]), 2);
  // Bytes that are no document leave the document as it was.
  ServerArchive junk{false, {'n', 'o', 'p', 'e'}};
  SketchDocument* kept = held.EngineDocument();
  EXPECT_FALSE(back->Serialize(&junk));
  ServerArchive empty{false, {}};
  EXPECT_FALSE(back->Serialize(&empty));
  EXPECT_EQ(held.EngineDocument(), kept);
}

TEST_F(ScribbleItemTest, TheExtentIsGivenInHundredthsOfAMillimetre) {
  ScopedCurrentPage current(page());
  page()->extent = {0, 0, 95, 45};  // with the margins 105 by 55 pixels
  doc()->UpdateScrollExtent();
  CScribbleItem item(doc());
  int32_t w = 0, h = 0;
  EXPECT_FALSE(item.OnGetExtent(2, &w, &h));
  ASSERT_TRUE(item.OnGetExtent(kAspectContent, &w, &h));
  EXPECT_EQ(doc()->extentSize[0], 105);
  EXPECT_EQ(doc()->extentSize[1], 55);
  double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  EXPECT_EQ(w, static_cast<int32_t>(105 * 2540 / dpi));
}

TEST_F(ScribbleItemTest, TheSketchIsDrawnIntoTheHoldersRectangle) {
  ScopedCurrentPage current(page());
  page()->extent = {0, 0, 100, 100};
  page()->prefs.colours.colours[kColourBackground] = Rgb(10, 200, 30);
  doc()->UpdateScrollExtent();
  QImage image(220, 220, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    std::unique_ptr<DeviceContext> dc = CreateImageDc(&image);
    CScribbleItem item(doc());
    ASSERT_TRUE(item.OnDraw(dc.get(), 200, 200));
  }
  // The page's background fills the holder's rectangle, scaled, and nothing beyond it.
  EXPECT_EQ(image.pixel(190, 190) & 0xFFFFFF, 0x0AC81Eu);
  EXPECT_EQ(image.pixel(215, 215) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
