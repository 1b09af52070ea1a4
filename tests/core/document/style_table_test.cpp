// The style table of page streams, over a fake installed-font table: shared
// styles, fonts resolved by name or style word, the handheld compact
// styles, and the fallbacks for indexes that name nothing.
#include "core/document/style_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/document/document_layout.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/text_object_ops.h"
#include "core/services/font_table.h"
#include "core/storage/record_header.h"
#include "tests/core/document/document_fixture.h"

namespace {

// The fake installed fonts: 1 Arial, 2 Times (roman), 3 Courier (fixed pitch).
struct FakeFont {
  const char* name;
  uint16_t styleWord;
};
constexpr FakeFont kFonts[] = {{"Arial", 0}, {"Times", kFontRoman}, {"Courier", kFontFixedPitch}};

int32_t FakeFontEntry(FontId* font, int32_t number) {
  if (number < 1 || number > 3) return 0;
  font->styleWord = kFonts[number - 1].styleWord;
  std::strncpy(font->faceName, kFonts[number - 1].name, sizeof font->faceName);
  return static_cast<int32_t>(std::strlen(font->faceName)) + 5;
}

int32_t FakeFindFont(int32_t* number, const FontId* font) {
  *number = 1;
  if (!font) return 1;
  for (int32_t i = 0; i < 3; ++i) {
    if (std::strcmp(font->faceName, kFonts[i].name) == 0) return *number = i + 1;
  }
  for (int32_t i = 0; i < 3; ++i) {
    if (font->styleWord == kFonts[i].styleWord) return *number = i + 1;
  }
  return 1;
}

// A caption's text that uses font 3 inside.
int32_t WriteTextWithCourier(SketchObject*, int32_t) { return FontNumberToStored(3) >= 0 ? 1 : 0; }
constexpr TextObjectOps kCourierText = {.writeText = WriteTextWithCourier};

class StyleTableTest : public DocumentTest {
 protected:
  StyleTableTest() {
    ui_.Services().GetFontEntry = FakeFontEntry;
    ui_.Services().FindFontIndex = FakeFindFont;
  }

  /* A free caption (kind 0) on the current page in the given size and font. */
  static SketchObject* Caption(int16_t size, int16_t font = 1) {
    CreationSpec spec{};
    spec.kind = kKindCaption;
    spec.type = 19;
    spec.lineStyle = 1;
    int32_t status = 0;
    SketchObject* o = CreateObjectNoUndo(&spec, nullptr, 0, 0, nullptr, &status, false);
    o->label.style.size = size;
    o->label.style.font = font;
    return o;
  }

  /* The first object of a hand-made native stream read back. */
  SketchObject* ReadFirst(std::initializer_list<Bytes> parts, const LayoutDescriptor& layout,
                          ResultCode expected = kResultOk) {
    Sketch* read = nullptr;
    EXPECT_EQ(ReadStream(Stream(parts), layout, &read), expected);
    return read && read->firstObject ? read->firstObject : nullptr;
  }
};

TEST_F(StyleTableTest, EqualStylesShareOneStyleChunkAndIndex) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  Caption(12);
  Caption(12);
  Caption(18, 3);
  std::vector<uint8_t> stream = WriteStream(page, false);
  auto styles = ChunksOf(stream, kChunkStyle);
  auto fonts = ChunksOf(stream, kChunkFont);
  auto indexes = ChunksOf(stream, kChunkStyleIndex);
  ASSERT_EQ(styles.size(), 2u);
  ASSERT_EQ(fonts.size(), 2u);
  ASSERT_EQ(indexes.size(), 3u);
  EXPECT_EQ(LoadLE16(indexes[0].data()), 0);
  EXPECT_EQ(LoadLE16(indexes[1].data()), 0);
  EXPECT_EQ(LoadLE16(indexes[2].data()), 1);
  // 1201: the style word, the face name, its NUL, padded to even; 1203 names its font by stored index.
  EXPECT_EQ(fonts[1], (std::vector<uint8_t>{kFontFixedPitch, 0, 'C', 'o', 'u', 'r', 'i', 'e', 'r', 0}));
  EXPECT_EQ(LoadLE16(styles[1].data()), 1);
  EXPECT_EQ(LoadLE16(styles[1].data() + 2), 18);

  Sketch* read = nullptr;
  ASSERT_EQ(ReadStream(stream, NativeLayout(kStreamDocument), &read), kResultOk);
  std::vector<SketchObject*> back = Objects(read);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0]->label.style.size, 12);
  EXPECT_EQ(back[2]->label.style.size, 18);
  EXPECT_EQ(back[2]->label.style.font, 3);
}

TEST_F(StyleTableTest, FontsUsedInsideTextsAreEnteredToo) {
  MutableObjectKind(kKindCaption)->textObjectOps = &kCourierText;
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  Caption(12);
  std::vector<uint8_t> stream = WriteStream(page, false);
  auto fonts = ChunksOf(stream, kChunkFont);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[1][2], 'C');
  // Outside a stream the mappings are the identity.
  EXPECT_EQ(FontNumberToStored(3), 3);
  EXPECT_EQ(StoredToFontNumber(1), 1);
}

TEST_F(StyleTableTest, AFontThatIsNotInstalledReadsAsTheClosestByStyleWord) {
  SketchObject* caption = ReadFirst({PageHeaderChunk(1), FontChunk(kFontRoman, "Garamond"), StyleChunk(0, 16),
                                     CaptionObject(Bytes().Chunk(kChunkStyleIndex, Bytes().U16({0}))),
                                     Bytes().Empty(kChunkPageEnd)},
                                    NativeLayout(kStreamDocument));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->label.style.font, 2);
  EXPECT_EQ(caption->label.style.size, 16);
  EXPECT_EQ(caption->label.style.nesting, 0);
}

TEST_F(StyleTableTest, FontIndexesAndFaceNamesThatNameNothingFallBack) {
  // A style of no font list: font 1; of an index past the list: the list's first font.
  SketchObject* noFonts = ReadFirst({PageHeaderChunk(1), StyleChunk(4, 10),
                                     CaptionObject(Bytes().Chunk(kChunkStyleIndex, Bytes().U16({0}))),
                                     Bytes().Empty(kChunkPageEnd)},
                                    NativeLayout(kStreamDocument));
  ASSERT_NE(noFonts, nullptr);
  EXPECT_EQ(noFonts->label.style.font, 1);
  SketchObject* pastList = ReadFirst({PageHeaderChunk(1), FontChunk(0, "Courier"), StyleChunk(4, 10),
                                      CaptionObject(Bytes().Chunk(kChunkStyleIndex, Bytes().U16({0}))),
                                      Bytes().Empty(kChunkPageEnd)},
                                     NativeLayout(kStreamDocument));
  ASSERT_NE(pastList, nullptr);
  EXPECT_EQ(pastList->label.style.font, 3);
  // A face name without its NUL ends at the chunk's end.
  SketchObject* unterminated = ReadFirst({PageHeaderChunk(1), FontChunk(0, "Times", false), StyleChunk(0, 10),
                                          CaptionObject(Bytes().Chunk(kChunkStyleIndex, Bytes().U16({0}))),
                                          Bytes().Empty(kChunkPageEnd)},
                                         NativeLayout(kStreamDocument));
  ASSERT_NE(unterminated, nullptr);
  EXPECT_EQ(unterminated->label.style.font, 2);
}

TEST_F(StyleTableTest, TheHandheldLayoutCarriesCompactStyles) {
  Sketch* page = NewPage();
  ScopedCurrentPage current(page);
  SketchObject* caption = Caption(14, 3);
  caption->label.style.bold = kStyleOn;
  caption->label.style.underline = kStyleOn;
  std::vector<uint8_t> stream = WriteStream(page, false, true);
  EXPECT_TRUE(ChunksOf(stream, kChunkStyle).empty());
  auto compact = ChunksOf(stream, kChunkCompactStyle);
  ASSERT_EQ(compact.size(), 1u);
  EXPECT_EQ(compact[0], (std::vector<uint8_t>{5, 0, 14, 0, 1, 0}));  // bold and underline, 14, font index 0 + 1
  Sketch* read = nullptr;
  ASSERT_EQ(ReadStream(stream, kHandheldLayout, &read), kResultOk);
  const TextStyle& style = read->firstObject->label.style;
  EXPECT_EQ(style.font, 3);
  EXPECT_EQ(style.bold, kStyleOn);
  EXPECT_EQ(style.italic, kStylePlain);
  EXPECT_EQ(style.underline, kStyleOn);
}

TEST_F(StyleTableTest, ACompactStyleOfALayout1Stream) {
  // A 12-byte header and no 2007: the handheld layout's object.
  SketchObject* caption =
      ReadFirst({PageHeaderChunk(1), Bytes().Chunk(kChunkObjectHeader, Bytes().U16({0, 0, 0, 0, 19, 1})),
                 Bytes().Chunk(kChunkCompactStyle, Bytes().U16({3, 14, 1})), Bytes().Empty(kChunkPageEnd)},
                kHandheldLayout);
  ASSERT_NE(caption, nullptr);
  const TextStyle& style = caption->label.style;
  EXPECT_EQ(style.bold, kStyleOn);
  EXPECT_EQ(style.italic, kStyleOn);
  EXPECT_EQ(style.underline, kStylePlain);
  EXPECT_EQ(style.size, 14);
  EXPECT_EQ(style.nesting, 0);
  EXPECT_EQ(style.font, 1);  // the default font
}

}  // namespace
