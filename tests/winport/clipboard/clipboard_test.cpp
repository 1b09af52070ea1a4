// The clipboard: the script block read with its length checked, blocks
// copied with their NUL after them, the order of a copy's formats and the
// message of each refused one, failures that put nothing and free the
// engine's buffers, the paste flags, and the placeable header.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "platform/modal_qt.h"
#include "tests/winport/test_view.h"
#include "winport/clipboard/clipboard_blocks.h"
#include "winport/clipboard/clipboard_formats.h"
#include "winport/engine_entries.h"
#include "winport/output/picture_export.h"

namespace {

/* An engine buffer holding the text (no NUL), as the engine hands its texts over. */
char* EngineText(const std::string& s) {
  // Copies size() + 1 bytes because std::string keeps a NUL behind its characters, so the buffer
  // is terminated although the lengths passed on to the engine leave that NUL out.
  char* p = static_cast<char*>(EngineAlloc(s.size() + 1, 0));
  std::memcpy(p, s.data(), s.size() + 1);
  return p;
}

// Places exact bytes under one format without going through the winport writers, so a test can
// offer blocks they would not produce. The clipboard takes ownership of the QMimeData, which is
// why it is not deleted here.
void PutRaw(const char* mime, const QByteArray& bytes) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(mime), bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

// Gives an empty array when the clipboard lacks the format, so a comparison with expected bytes
// also fails on absence.
QByteArray Clip(const char* mime) { return QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(mime)); }

// The four arguments of the latest UpdateClipboardFlags call. They live at namespace scope because
// the lambda that fills them captures nothing, and they keep their values until the next call.
int32_t g_flags[4] = {};

class Clipboard : public ::testing::Test {
 protected:
  // The live block count is taken last, so the balance covers what the test body allocates and not
  // the setup above it.
  Clipboard() {
    QGuiApplication::clipboard()->clear();
    EngineEntries e = {};
    e.UpdateClipboardFlags = [](int32_t a, int32_t b, int32_t c, int32_t d) {
      g_flags[0] = a, g_flags[1] = b, g_flags[2] = c, g_flags[3] = d;
    };
    InstallEngineEntries(e);
    // Accepts whichever dialog opens, so no test waits for a user. The text is recorded for
    // message boxes, in the order they appear, and the tests compare that list.
    previous_ = SetModalDriver([this](QDialog* d) {
      if (auto* box = qobject_cast<QMessageBox*>(d)) messages_.push_back(box->text().toStdString());
      d->accept();
    });
    blocks_ = EngineLiveBlocks();
  }
  // The modal driver holds this fixture's address and has to be replaced before the fixture goes
  // away. The entries, fault plan and picture source outlast a test too, so they are put back for
  // the next one.
  ~Clipboard() override {
    SetModalDriver(previous_);
    InstallEngineEntries({});
    winport::SetClipboardFaults({});
    winport::SetPictureClipboardSource(nullptr);
  }
  /* Every engine buffer handed over was freed. */
  void ExpectNothingLeft() { EXPECT_EQ(EngineLiveBlocks(), blocks_); }

  std::vector<std::string> messages_;
  ModalDriver previous_;
  int64_t blocks_ = 0;
};

// A script block is a 4-byte little-endian header length, which must be 8, then the 8 header
// bytes, then the script. The smallest accepted block is therefore 12 bytes; the "right" case has
// 4 + 8 + 3 = 15.
TEST_F(Clipboard, ScriptBlocksOfTheRightAWrongAndAShortLength) {
  const QByteArray header("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  struct Case {
    const char* what;
    QByteArray block;
    bool pasted;
  } cases[] = {
      {"right", QByteArray("\x08\x00\x00\x00", 4) + header + "abc", true},
      {"header length 4", QByteArray("\x04\x00\x00\x00", 4) + header + "abc", false},
      {"shorter than 4 + 8", QByteArray("\x08\x00\x00\x00\x01\x02", 6), false},
      {"no length word", QByteArray("\x08\x00", 2), false},
      {"header only", QByteArray("\x08\x00\x00\x00", 4) + header, true},
  };
  for (const Case& c : cases) {
    PutRaw(winport::kScriptMime, c.block);
    char got[8] = {};
    // Starts at -1 so that the 0 expected after a refusal shows that the call wrote it.
    int32_t length = -1;
    char* script = winport::PasteScriptFromClipboard(&length, got, 8);
    EXPECT_EQ(script != nullptr, c.pasted) << c.what;
    // A block with a header and no script still gives a buffer, with length 0. A null pointer, not
    // a zero length, is what marks a refusal.
    if (script) {
      // Skips the 12 bytes of length word and header. The string is built from the returned
      // length, so a wrong count fails even if the characters are right.
      EXPECT_EQ(std::string(script, length), c.block.mid(12).toStdString()) << c.what;
      EXPECT_EQ(QByteArray(got, 8), header) << c.what;
      EngineFree(script);
    } else {
      EXPECT_EQ(length, 0) << c.what;
    }
  }
  // With the clipboard emptied there is no script format at all, and the result is null as it is
  // for a malformed block.
  QGuiApplication::clipboard()->clear();
  int32_t length = 0;
  EXPECT_EQ(winport::PasteScriptFromClipboard(&length, nullptr, 8), nullptr);
  ExpectNothingLeft();
}

TEST_F(Clipboard, BlocksComeBackWithANulAfterThem) {
  struct Case {
    const char* mime;
    int32_t kind;
    QByteArray block;
  } cases[] = {
      {winport::kTextMime, kClipboardText, "abc"},          // another program's text: no NUL
      {winport::kTextMime, kClipboardText, QByteArray()},   // empty: nothing before the buffer
      {winport::kMarkupMime, kClipboardMarkup, QByteArray("x\0", 2)},
  };
  for (const Case& c : cases) {
    PutRaw(c.mime, c.block);
    char* buffer = nullptr;
    int32_t length = -1;
    ASSERT_EQ(winport::GetClipboardBytes(c.kind, &buffer, &length), kResultOk);
    // An empty block must still give a buffer, since the terminating NUL needs one byte.
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(length, c.block.size());
    EXPECT_EQ(std::memcmp(buffer, c.block.constData(), c.block.size()), 0);  // the last character kept
    // The NUL lies beyond the counted bytes. The markup block "x\0" has length 2 and keeps its own
    // NUL at index 1, so the added one is at index 2.
    EXPECT_EQ(buffer[length], '\0');
    EngineFree(buffer);
  }
  // The address 1 is a marker that is not dereferenced: it shows that a missing format overwrites
  // the caller's pointer with null. The last block put was markup, so no script is there.
  char* buffer = reinterpret_cast<char*>(1);
  int32_t length = 1;
  EXPECT_EQ(winport::GetClipboardBytes(kClipboardScript, &buffer, &length), kResultDataMissing);
  EXPECT_EQ(buffer, nullptr);
  ExpectNothingLeft();
}

TEST_F(Clipboard, EditorTextGoesAsTextAndMarkupAndAFailureIsNotSuccess) {
  // Lengths count bytes without the NUL: "x\xC3\xA9" is two characters but 3 bytes. Both buffers
  // pass to the call, which frees them.
  EXPECT_EQ(winport::PutClipboardText(EngineText("{b}x"), 4, EngineText("x\xC3\xA9"), 3), kResultOk);
  EXPECT_EQ(Clip(winport::kMarkupMime), QByteArray("{b}x\0", 5));  // length + 1, the NUL last
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "x\xC3\xA9");  // UTF-8 for other programs
  // Markup and text were put and no script, so the middle two flags are 1 and the first is 0.
  EXPECT_EQ(g_flags[1], 1);
  EXPECT_EQ(g_flags[2], 1);
  EXPECT_EQ(g_flags[0], 0);
  // A refused open must leave the earlier text in place and still free the buffer holding "y"; the
  // block count at the end checks the latter.
  winport::SetClipboardFaults({.failOpen = true});
  EXPECT_EQ(winport::PutClipboardText(nullptr, 0, EngineText("y"), 1), kResultDataMissing);
  EXPECT_EQ(messages_, (std::vector<std::string>{"无法打开剪贴板"}));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "x\xC3\xA9");
  ExpectNothingLeft();
}

TEST_F(Clipboard, ACopyPutsItsFormatsAndShowsEachRefusedOne) {
  const char header[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* refuse;
    const char* message;
  } cases[] = {
      {winport::kScriptMime, "无法将脚本复制到剪贴板"},
      {winport::kTextMime, "无法能将文本复制到剪贴板"},
      {winport::kMarkupMime, "无法将带有格式的文本复制到剪贴板"},
  };
  for (const Case& c : cases) {
    messages_.clear();
    // One format is refused per pass. The copy has to carry on with the other two and show a
    // single message, the one belonging to the refused format.
    winport::SetClipboardFaults({.refuse = c.refuse});
    winport::CopyToClipboard(0, nullptr, nullptr, EngineText("t"), 1, EngineText("m"), 1, EngineText("s"), 1, header,
                             8);
    EXPECT_EQ(messages_, (std::vector<std::string>{c.message}));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    for (const char* mime : {winport::kScriptMime, winport::kTextMime, winport::kMarkupMime}) {
      EXPECT_EQ(data->hasFormat(QString::fromLatin1(mime)), std::strcmp(mime, c.refuse) != 0) << mime;
    }
  }
  // The last pass refused markup, so its script is on the clipboard: 4 length bytes, 8 header
  // bytes and "s" make 13, with no NUL stored.
  EXPECT_EQ(Clip(winport::kScriptMime), QByteArray("\x08\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08s", 13));
  // A clipboard that cannot be opened or emptied: its message, nothing put, the buffers freed.
  for (auto [plan, message] : {std::pair{winport::ClipboardFaultPlan{.failOpen = true}, "无法打开剪贴板"},
                               std::pair{winport::ClipboardFaultPlan{.failEmpty = true}, "无法清空剪贴板"}}) {
    messages_.clear();
    winport::SetClipboardFaults(plan);
    winport::CopyToClipboard(0, nullptr, nullptr, EngineText("u"), 1, nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(messages_, (std::vector<std::string>{message}));
    // The "t" of the loop above may still be on the clipboard, so the text format may be present.
    // What must not be there is the "u" of the failed copy.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(winport::kTextMime)) &&
                 QGuiApplication::clipboard()->text() == "u");
  }
  ExpectNothingLeft();
}

// A 2 x 1 packed DIB, 32 bits: a red and a blue pixel.
bool RedBluePicture(SketchObject*, uint8_t** emf, int32_t* emfLength, uint8_t** dib, int32_t* dibLength) {
  // A 40-byte bitmap header (width 2, height 1, one plane, 32 bits) followed by 2 pixels of 4
  // bytes: 48 in all.
  uint8_t bytes[48] = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 32, 0};
  // The bytes of a pixel run blue, green, red, unused, so 0, 0, 255, 0 is red and 255, 0, 0, 0 is
  // blue.
  const uint8_t pixels[8] = {0, 0, 255, 0, 255, 0, 0, 0};
  std::memcpy(bytes + 40, pixels, 8);
  *emf = nullptr;
  *emfLength = 0;
  *dib = static_cast<uint8_t*>(EngineAlloc(sizeof bytes, 0));
  std::memcpy(*dib, bytes, sizeof bytes);
  *dibLength = sizeof bytes;
  return true;
}

TEST_F(Clipboard, ASinglePictureGoesAsItsOwnBitmapBesideTheWindowsMetafile) {
  PaintFixture f;
  f.Disc(40, 40, 20, Rgb(255, 255, 0));
  TestView view(f.page(), 120, 100);
  view.Paint();
  winport::SetPictureClipboardSource(RedBluePicture);
  SketchObject* picture = f.Point(5, 5);  // the picture object: its data come from the source
  const Rect16 rect{0, 0, 100, 80};
  winport::CopyToClipboard(1, &rect, picture, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data->hasImage());
  QImage image = qvariant_cast<QImage>(data->imageData());
  // The rectangle copied is 100 x 80, so a size of 2 x 1 shows that the bitmap came from the
  // picture source and not from drawing the page.
  ASSERT_EQ(image.size(), QSize(2, 1));
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_FALSE(data->hasFormat(QString::fromLatin1(winport::kEnhancedMime)));  // not a redrawn picture
  const QByteArray wmf = data->data(QString::fromLatin1(winport::kWindowsMime));
  // The 22-byte placeable header is followed by the standard metafile header of 18 bytes, so a
  // shorter block cannot be a metafile.
  ASSERT_GE(wmf.size(), winport::kPlaceableHeaderBytes + 18);
  // The lowest byte of the key 0x9AC6CDD7, which is stored little-endian.
  EXPECT_EQ(static_cast<uint8_t>(wmf[0]), 0xD7);
  EXPECT_EQ(g_flags[3], 1);  // a picture can be pasted
}

TEST(PlaceableHeader, OfA300By200RectangleByteForByte) {
  uint8_t header[winport::kPlaceableHeaderBytes];
  // The box is moved to the origin: 350 - 50 = 300 wide and 220 - 20 = 200 high.
  winport::PlaceableHeader({50, 20, 350, 220}, 1, 100, header);
  // key 0x9AC6CDD7, handle 0, box (0, 0, 300, 200), 100 units per inch, reserved 0,
  // checksum 0xCDD7 ^ 0x9AC6 ^ 300 ^ 200 ^ 100.
  const uint16_t checksum = 0xCDD7 ^ 0x9AC6 ^ 300 ^ 200 ^ 100;
  // The words are little-endian: 300 is 0x012C, stored as 0x2C, 0x01. The checksum works out to
  // 0x5691, so the last two bytes are 0x91, 0x56.
  const uint8_t expected[22] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0x2C, 0x01, 0xC8, 0, 0x64, 0, 0, 0, 0, 0,
                                static_cast<uint8_t>(checksum), static_cast<uint8_t>(checksum >> 8)};
  EXPECT_EQ(std::vector<uint8_t>(header, header + 22), std::vector<uint8_t>(expected, expected + 22));
}

TEST(PictureLayout, OneResolutionForBothKindsAndSixteenBitWindowsFields) {
  // 300 x 200 units at 100 units an inch: 3 x 2 inches either way.
  winport::PictureLayout emf = winport::LayoutPicture({0, 0, 300, 200}, winport::PictureKind::kEnhanced, 1, 100);
  // The frame is in hundredths of a millimetre: 3 inches x 2540 = 7620, and 2 x 2540 = 5080 for
  // the height.
  EXPECT_EQ(emf.frame.right - emf.frame.left, 7620);  // 76.2 mm
  EXPECT_EQ(emf.frame.bottom - emf.frame.top, 5080);
  EXPECT_EQ(emf.viewportExtent.cx, 288);  // 3 inches of the 96-dpi reference device
  // A picture scale of 8 on a sketch wider than 4095 units would wrap 16 bits: lowered until it fits.
  winport::PictureLayout wide = winport::LayoutPicture({-100, 0, 5000, 300}, winport::PictureKind::kWindows, 8, 100);
  // The sketch is 5100 units wide and 8 x 5100 = 40800 exceeds 32767. The result is 4, giving
  // 20400, although 6 x 5100 = 30600 would fit as well. The origin follows the lowered scale: -100
  // x 4 = -400.
  EXPECT_EQ(wide.scale, 4);
  EXPECT_EQ(wide.windowExtent.cx, 20400);
  EXPECT_EQ(wide.windowOrigin.x, -400);
  // The enhanced kind keeps its scale of 8 even though 8 x 5000 = 40000 is beyond 16 bits.
  EXPECT_EQ(winport::LayoutPicture({0, 0, 5000, 300}, winport::PictureKind::kEnhanced, 8, 100).scale, 8);
}

}  // namespace
