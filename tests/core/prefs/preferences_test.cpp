// The preferences record, its stored items and the preferences file.
#include "core/prefs/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/prefs/category_styles.h"
#include "core/services/font_table.h"
#include "core/services/host_settings.h"
#include "core/storage/record_header.h"
#include "tests/support/prefs_files.h"
#include "tests/support/recording_ui.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The preferences, the colour table and the file path are global, so each test starts from
// defaults with a file path in its own scratch folder. Tests change `g_prefs` directly or through
// a file.
class Preferences : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StreamTableCreate());
    // The colour table is installed separately because it isn't part of the preferences record,
    // although it is saved in the same file.
    SetCustomColorTable(NewCustomColorTable());
    SetPreferencesPath(folder_.Path("Dravelin Preferences.dat"));
    SetPrefsDefaults(&g_prefs);
  }
  void TearDown() override {
    SetCustomColorTable(nullptr);
    StreamTableFree();
    SetPreferencesPath("");
  }

  /* The defaults' stored form, to compare records by what they store. */
  static Bytes StoredForm(const PrefsRecord& record) {
    int32_t length = 0;
    // The block belongs to the caller, so it is copied and then given back to the engine.
    // Comparing stored bytes leaves out struct padding.
    uint8_t* block = PrefsStoredForm(&record, &length);
    Bytes bytes(block, block + length);
    EngineFree(block);
    return bytes;
  }

  /* Reads a file's bytes into a fresh default record. */
  PrefsRecord ReadFile(const Bytes& file) {
    WriteFileBytes(GetPreferencesPath(), file);
    // Resetting first means that any value the file doesn't set shows up as its default, with
    // nothing left over from an earlier read in the same test.
    SetPrefsDefaults(&g_prefs);
    ReadPrefsFile();
    return g_prefs;
  }

  RecordingUi ui_;
  ScratchFolder folder_;
};

TEST_F(Preferences, DefaultsAreTheFactorySettings) {
  const PrefsRecord& p = g_prefs;
  EXPECT_EQ(p.document.labelMeasuredParents, 1);
  EXPECT_EQ(p.document.labelNewPoints, 0);
  EXPECT_EQ(p.document.textBarWhileEditing, 1);
  DefaultColorBlock colours;
  SetDefaultColors(&colours);
  EXPECT_EQ(std::memcmp(&colours, &p.document.colours, sizeof colours), 0);
  EXPECT_EQ(p.document.traceFading, 0);
  EXPECT_EQ(p.document.fadeHiddenObjects, 1);
  EXPECT_EQ(std::vector<int32_t>(p.document.precisions, p.document.precisions + 3), std::vector<int32_t>(3, 2));
  EXPECT_EQ(p.document.distanceUnit, kUnitCentimetres);
  EXPECT_EQ(p.document.angleUnit, kAngleDegrees);
  EXPECT_EQ(p.slowBackgroundPages, 1);
  EXPECT_EQ(p.motionSpeed, 0.6);
  EXPECT_EQ(p.screenResolution, 96);  // no display resolution from the platform
  EXPECT_EQ(p.newLocusSamples, 250);
  EXPECT_EQ(p.newPlotSamples, 500);
  EXPECT_EQ(p.maxLocusSamples, 10000);
  EXPECT_EQ(p.maxIterationSamples, 2500);
  EXPECT_EQ(p.arrows, 1);
  EXPECT_EQ(p.oversampling, 5);
  EXPECT_EQ(p.pictureEnlargement, 1);
  EXPECT_STREQ(p.symbolFont, "符号");
  EXPECT_EQ(p.defaultLineStyle, 1);
  for (int c = 0; c < kTextCategoryCount; ++c) {
    TextStyle style;
    DefaultCategoryTextStyle(c, &style);
    EXPECT_EQ(std::memcmp(&p.defaultStyles[c], &style, sizeof style), 0) << c;
  }
  EXPECT_EQ(p.defaultStyles[4].size, 10);
  // 96 pixels per inch times 0.3937 inches per centimetre is about 37.8 pixels per centimetre.
  EXPECT_DOUBLE_EQ(p.pixelsPerUnit[kUnitCentimetres], 96 * 0.39370078740157477);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(kUnitInches), 96);
}

TEST_F(Preferences, TheResolutionComesFromTheDisplay) {
  // SetUp has already filled the defaults without this answer, so they must be set again for the
  // display to be asked.
  ui_.SetStandingAnswer("GetScreenPixelsPerInch", 120);
  SetPrefsDefaults(&g_prefs);
  EXPECT_EQ(g_prefs.screenResolution, 120);
  EXPECT_EQ(g_prefs.workingResolution, 120);
  EXPECT_DOUBLE_EQ(g_prefs.pixelsPerUnit[kUnitInches], 120);
}

TEST_F(Preferences, TheDefaultFileHasTheKnownItems) {
  ASSERT_EQ(WritePrefsFile(), 1);
  Bytes file = ReadFileBytes(GetPreferencesPath());
  ASSERT_GE(file.size(), 8u);
  // The file opens with an empty chunk: a four-byte length of 0, then the number 0x4E21, which is
  // 20001, low byte first.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0, 0, 0, 0, 0x21, 0x4E, 0, 0}));
  std::vector<Chunk> chunks = SplitChunks(file);
  // The low byte is the number of places and the high byte says which of the three precisions it
  // belongs to.
  EXPECT_EQ(ChunksWithId(chunks, kPrefsPrecision), (std::vector<Bytes>{{2, 0}, {2, 1}, {2, 2}}));
  EXPECT_EQ(ChunksWithId(chunks, kPrefsDistanceUnit), (std::vector<Bytes>{{1, 0}}));
  EXPECT_EQ(ChunksWithId(chunks, kPrefsAngleUnit), (std::vector<Bytes>{{1, 0}}));
  EXPECT_EQ(ChunksWithId(chunks, kPrefsColour).size(), 12u);
  EXPECT_EQ(ChunksWithId(chunks, kPrefsTextStyle).size(), 5u);
  EXPECT_EQ(ChunksWithId(chunks, kPrefsCustomColours).size(), 1u);
  EXPECT_EQ(ChunksWithId(chunks, kPrefsSymbolFont)[0].size(), 256u);
  // Document items come before program items, in their order.
  EXPECT_EQ(chunks[1].id, kPrefsShowParentLabels);
  EXPECT_EQ(chunks.back().id, kPrefsSymbolFont);
}

// Two treatments appear here. Numbers with a range are pulled to its nearest end: fading 40
// becomes 16 and a sample count of 5 becomes 10. A unit number that doesn't exist, such as 3, is
// ignored and the default 1 stays.
TEST_F(Preferences, ClampsAndIgnoresWhatTheFileHolds) {
  PrefsRecord p = ReadFile(PrefsFile({{kPrefsTraceFading, U16(40)},
                                      {kPrefsDistanceUnit, U16(3)},
                                      {kPrefsNewLocusSamples, U32(5)}}));
  EXPECT_EQ(p.document.traceFading, 16);
  EXPECT_EQ(p.document.distanceUnit, 1);
  EXPECT_EQ(p.newLocusSamples, 10);

  p = ReadFile(PrefsFile({{kPrefsNewLocusSamples, U32(20000)}}));
  EXPECT_EQ(p.newLocusSamples, 10000);

  // The Preferences sheet accepts 10 and up: a count of 10 or 11 comes back as it was.
  p = ReadFile(PrefsFile({{kPrefsNewLocusSamples, U32(11)}, {kPrefsNewPlotSamples, U32(10)}}));
  EXPECT_EQ(p.newLocusSamples, 11);
  EXPECT_EQ(p.newPlotSamples, 10);
}

TEST_F(Preferences, AFileThatIsNotAPreferencesFileChangesNothing) {
  const Bytes defaults = StoredForm(g_prefs);
  Bytes file = PrefsFile({{kPrefsDistanceUnit, U16(0)}});
  // Bytes 4 to 7 are the first chunk's number. The distance item behind it is well formed, so it
  // is left unread only because of this number.
  std::copy_n(U32(20002).begin(), 4, file.begin() + 4);  // the first chunk is not 20001
  EXPECT_EQ(StoredForm(ReadFile(file)), defaults);
  // Three bytes are fewer than one eight-byte chunk header.
  EXPECT_EQ(StoredForm(ReadFile(Bytes{1, 2, 3})), defaults);
  std::filesystem::remove(GetPreferencesPath());
  SetPrefsDefaults(&g_prefs);
  EXPECT_EQ(ReadPrefsFile(), 0);  // no file at all
  EXPECT_EQ(StoredForm(g_prefs), defaults);
}

// The item before the unknown one takes effect and the one after it does not: the distance unit
// becomes 2, while the angle unit keeps its default 1 although the file says 0.
TEST_F(Preferences, AnUnknownIdEndsTheReadingAndKeepsWhatCameBefore) {
  PrefsRecord p = ReadFile(PrefsFile({{kPrefsDistanceUnit, U16(2)},
                                      {30000, U16(1)},
                                      {kPrefsAngleUnit, U16(0)}}));
  EXPECT_EQ(p.document.distanceUnit, 2);
  EXPECT_EQ(p.document.angleUnit, 1);
  // The same with an empty chunk, so there is no content to skip and the number alone ends the
  // reading.
  p = ReadFile(PrefsFile({{kPrefsDistanceUnit, U16(0)}, {21000, {}}, {kPrefsAngleUnit, U16(0)}}));
  EXPECT_EQ(p.document.distanceUnit, 0);
  EXPECT_EQ(p.document.angleUnit, 1);
}

TEST_F(Preferences, DamagedItemsAreSkippedWithTheirDefaults) {
  // 20 colours would need 80 bytes and only 8 follow the count. The list must be dropped as a
  // whole, not read past its end or taken in part.
  Bytes colourList = U32(20);  // 20 colours claimed, 2 given
  colourList.insert(colourList.end(), {1, 2, 3, 0, 4, 5, 6, 0});
  PrefsRecord p = ReadFile(PrefsFile({
      {kPrefsResolution, U16(0)},            // would divide every unit conversion by zero
      {kPrefsResolution, U16(0x8000)},
      {kPrefsPrecision, U16(0x0300 | 4)},    // index 3 does not exist
      {kPrefsPrecision, U16(0x0100 | 200)},  // 200 places read as the most the formatter writes
      {kPrefsColour, {12, 0, 1, 2, 3, 0}},   // colour 12 does not exist
      {kPrefsColour, {1, 0, 9}},             // too short
      {kPrefsMotionSpeed, Bytes(8, 0xFF)},   // not a number
      {kPrefsMotionSpeed, U32(1)},           // wrong length
      {kPrefsOversampling, U16(0)},
      {kPrefsShowTextBar, U32(0)},           // wrong length
      {kPrefsCustomColours, colourList},
      {kPrefsAngleUnit, U16(2)},             // a good item after the damaged ones
  }));
  EXPECT_EQ(p.screenResolution, 96);
  EXPECT_EQ(p.workingResolution, 96);
  EXPECT_EQ(p.document.precisions[0], 2);
  // 200 places are pulled down to the limit, while the item for index 3 is dropped, since it has
  // no place to go.
  EXPECT_EQ(p.document.precisions[1], kMaxPrecision);
  EXPECT_EQ(p.motionSpeed, 0.6);
  EXPECT_EQ(p.oversampling, 5);
  EXPECT_EQ(p.document.textBarWhileEditing, 1);
  // Shows that the reading went on past the damaged items, unlike after an unknown number.
  EXPECT_EQ(p.document.angleUnit, 2);
  EXPECT_EQ(GetCustomColorTable()->count, 16);  // the default table stays
  EXPECT_EQ(GetCustomColorTable()->colours[1], Rgb(255, 0, 0));
}

TEST_F(Preferences, ATruncatedChunkEndsTheReadingSafely) {
  Bytes file = PrefsFile({{kPrefsDistanceUnit, U16(2)}, {kPrefsSymbolFont, Bytes(256, 'x')}});
  // The last chunk still claims 256 bytes, but only 156 are left. The font name must not be filled
  // in part, and the unit read before it stays.
  file.resize(file.size() - 100);
  PrefsRecord p = ReadFile(file);
  EXPECT_EQ(p.document.distanceUnit, 2);
  EXPECT_STREQ(p.symbolFont, "符号");
}

// A negative value keeps its size through the file. The limit works on both sides: 0xFF00 is -256
// as a signed 16-bit number and is read as -16.
TEST_F(Preferences, TraceFadingKeepsItsSpeedWhileOff) {
  g_prefs.document.traceFading = -5;
  ASSERT_EQ(WritePrefsFile(), 1);
  SetPrefsDefaults(&g_prefs);
  ReadPrefsFile();
  EXPECT_EQ(g_prefs.document.traceFading, -5);
  EXPECT_EQ(ReadFile(PrefsFile({{kPrefsTraceFading, U16(0xFF00)}})).document.traceFading, -16);
}

TEST_F(Preferences, EveryFieldSurvivesTheFile) {
  PrefsRecord& p = g_prefs;
  // The values are chosen to differ from the defaults, such as inches for centimetres and 0, 5, 3
  // for three twos, so an item lost on the way would show.
  p.document = {0, 1, 0, {}, 7, 0, {0, 5, 3}, kUnitInches, kAngleRadians};
  for (int i = 0; i < kDefaultColourCount; ++i) p.document.colours.colours[i] = Rgb(i, 2 * i, 3 * i);
  p.slowBackgroundPages = 0;
  p.motionSpeed = 1.75;
  p.screenResolution = p.workingResolution = 144;
  p.newLocusSamples = 300;
  p.newPlotSamples = 600;
  p.maxLocusSamples = 5000;
  p.maxIterationSamples = 100;
  p.arrows = 0;
  p.oversampling = 10;
  p.pictureEnlargement = 4;
  std::strcpy(p.symbolFont, "Math Symbols");
  p.defaultStyles[2].bold = 2;
  p.defaultStyles[2].size = 18;
  ColorToTriple(Rgb(10, 20, 30), &p.defaultStyles[2]);
  CustomColorTable* colours = NewCustomColorTable();
  colours->count = 3;
  colours->colours[2] = Rgb(1, 2, 3);
  SetCustomColorTable(colours);
  // The fields were set directly, so the values computed from them, such as the pixels per unit,
  // have to be brought up to date before the record is compared.
  DerivePrefs(&p);
  const Bytes before = StoredForm(p);

  ASSERT_EQ(WritePrefsFile(), 1);
  // Both the table and the record are reset between writing and reading; otherwise the comparison
  // could pass on values that never left memory.
  SetCustomColorTable(NewCustomColorTable());
  SetPrefsDefaults(&g_prefs);
  EXPECT_GT(ReadPrefsFile(), 0);
  EXPECT_EQ(StoredForm(g_prefs), before);
  EXPECT_EQ(g_prefs.workingResolution, 144);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(kUnitInches), 144);
  ASSERT_NE(GetCustomColorTable(), nullptr);
  EXPECT_EQ(GetCustomColorTable()->count, 3);
  EXPECT_EQ(ChooserCustomColors()[2], Rgb(1, 2, 3));
}

// Fonts of the platform's table: font n is "Face n" with style word n.
int32_t FakeFontEntry(FontId* buffer, int32_t fontNumber) {
  // Numbers stop at 9 because FakeFindFont reads a single digit back from the name.
  if (fontNumber < 1 || fontNumber > 9) return 0;
  std::snprintf(buffer->faceName, sizeof buffer->faceName, "Face %d", fontNumber);
  buffer->styleWord = static_cast<uint16_t>(fontNumber);
  // The length includes the name and five more bytes: "Face 7" gives 6 + 5 = 11.
  return static_cast<int32_t>(std::strlen(buffer->faceName)) + 5;
}
int32_t FakeFindFont(int32_t* fontNumber, const FontId* font) {
  *fontNumber = font && std::strncmp(font->faceName, "Face ", 5) == 0 ? font->faceName[5] - '0' : 1;
  // A null font or a name of another form ends up as font 1, still with result 0.
  return 0;
}

TEST_F(Preferences, ATextStyleKeepsItsFontByName) {
  ui_.Services().GetFontEntry = FakeFontEntry;
  ui_.Services().FindFontIndex = FakeFindFont;
  g_prefs.defaultStyles[1].font = 7;
  ASSERT_EQ(WritePrefsFile(), 1);
  std::vector<Bytes> styles = ChunksWithId(SplitChunks(ReadFileBytes(GetPreferencesPath())), kPrefsTextStyle);
  ASSERT_EQ(styles.size(), 5u);
  // 28 + 11 is 39, rounded up to 40.
  EXPECT_EQ(styles[1].size(), (28u + 11 + 1) & ~1u);  // "Face 7" + 5, rounded up to even
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(styles[1].data() + 26)), "Face 7");
  SetPrefsDefaults(&g_prefs);
  ReadPrefsFile();
  // The file is read with the same numbering, so 7 comes back through its name. Style 0 comes back
  // as font 1.
  EXPECT_EQ(g_prefs.defaultStyles[1].font, 7);
  EXPECT_EQ(g_prefs.defaultStyles[0].font, 1);
}

TEST_F(Preferences, AStyleWhoseFontIsStoredTooLongIsNotWritten) {
  // Font 3's stored form is 247 bytes long: the styles that use it are left out.
  ui_.Services().GetFontEntry = [](FontId* b, int32_t n) { return n == 3 ? 247 : FakeFontEntry(b, n); };
  g_prefs.defaultStyles[3].font = 3;
  g_prefs.defaultStyles[4].font = 3;
  ASSERT_EQ(WritePrefsFile(), 1);
  std::vector<Bytes> styles = ChunksWithId(SplitChunks(ReadFileBytes(GetPreferencesPath())), kPrefsTextStyle);
  // Styles 3 and 4 are left out, so the last one written is style 2, as its first two bytes say.
  // One style that can't be stored doesn't stop the others or the file.
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_EQ(LoadLE16(styles[2].data()), 2);
  // 246 bytes is still written.
  ui_.Services().GetFontEntry = [](FontId* b, int32_t n) { return n == 3 ? 246 : FakeFontEntry(b, n); };
  ASSERT_EQ(WritePrefsFile(), 1);
  styles = ChunksWithId(SplitChunks(ReadFileBytes(GetPreferencesPath())), kPrefsTextStyle);
  ASSERT_EQ(styles.size(), 5u);
  EXPECT_EQ(styles[3].size(), 28u + 246);
}

TEST_F(Preferences, AStoredStyleIsReadWithinItsChunkAndSanitised) {
  ui_.Services().FindFontIndex = FakeFindFont;
  // The fixed part is 28 bytes and the name starts at byte 26, so the chunk ends within the name
  // and has no terminator. The reader must stop at the chunk's end and still find "Face 4".
  Bytes style(28 + 6, 0);
  std::fill(style.begin() + 26, style.end(), 'F');  // a face name without its NUL, running to the chunk's end
  StoreLE16(style.data(), 2);
  StoreLE16(style.data() + 6, 0);            // size 0
  StoreLE16(style.data() + 8, 0xFFFF);       // bold -1
  StoreLE16(style.data() + 18, 300);         // red 300, green and blue 0: no colour
  std::memcpy(style.data() + 26, "Face 4", 6);
  // The second chunk is one byte shorter than the fixed part.
  PrefsRecord p = ReadFile(PrefsFile({{kPrefsTextStyle, style}, {kPrefsTextStyle, Bytes(27, 0)}}));
  EXPECT_EQ(p.defaultStyles[2].font, 4);
  // A size of 0 becomes 12 and a bold value of -1 becomes 0. Red 300 is out of range, so the
  // colour is stored as black.
  EXPECT_EQ(p.defaultStyles[2].size, 12);
  EXPECT_EQ(p.defaultStyles[2].bold, 0);
  EXPECT_EQ(p.defaultStyles[2].red, 0);
  EXPECT_EQ(p.defaultStyles[2].blue, 0);
}

// Running out of memory must leave the earlier file byte for byte as it was, and the folder with
// that single entry. A path into a folder that doesn't exist also gives 0.
TEST_F(Preferences, AFailedWriteLeavesTheOldFile) {
  const Bytes old = {0, 0, 0, 0, 0x21, 0x4E, 0, 0};
  WriteFileBytes(GetPreferencesPath(), old);
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(WritePrefsFile(), 0);
  }
  EXPECT_EQ(ReadFileBytes(GetPreferencesPath()), old);
  EXPECT_EQ(folder_.EntryCount(), 1);  // no temporary file left behind

  SetPreferencesPath(folder_.Path("missing/Dravelin Preferences.dat"));
  EXPECT_EQ(WritePrefsFile(), 0);
  SetPreferencesPath("");
  EXPECT_EQ(WritePrefsFile(), 0);
}

TEST_F(Preferences, DocumentPartsTravelAloneInAStream) {
  DocumentPrefs page = g_prefs.document;
  page.distanceUnit = kUnitPixels;
  page.precisions[2] = 4;
  StreamHandle s = 0;
  ASSERT_EQ(StreamOpenMemory(0, &s), kResultOk);
  ASSERT_EQ(WriteDocumentPrefs(s, &page), kResultOk);
  // A program item is put behind the document items to mark where the document part ends. The
  // stream is then rewound so that reading starts at the first item.
  ASSERT_EQ(StreamWriteChunk(s, 2, 20002, "\1\0"), kResultOk);
  ASSERT_EQ(StreamSeek(s, 0, SEEK_SET), kResultOk);
  DocumentPrefs read;
  CopyDocumentPrefs(&read, &g_prefs.document);
  int items = 0;
  ResultCode r;
  while ((r = ReadDocumentPrefsItem(s, &read)) == kResultOk) ++items;
  EXPECT_EQ(r, kResultInvalidArgument);  // the program item ends the document part
  // Three label and text-bar switches, twelve colours, the two fading settings, three precisions
  // and two units: 22 items, one call each.
  EXPECT_EQ(items, 3 + 12 + 2 + 3 + 2);
  EXPECT_EQ(std::memcmp(&read, &page, sizeof page), 0);
  StreamDiscard(s);
}

TEST_F(Preferences, LimitsSamplesAndSizesLocusElements) {
  g_prefs.maxLocusSamples = 3;
  g_prefs.newLocusSamples = 20000;
  g_prefs.newPlotSamples = 1;
  DerivePrefs(&g_prefs);
  // The maximum is limited first, from 3 to 10, and the new-locus count is then cut to that
  // corrected maximum. In the other order 20000 would first be cut to 3.
  EXPECT_EQ(g_prefs.maxLocusSamples, 10);
  EXPECT_EQ(g_prefs.newLocusSamples, 10);
  EXPECT_EQ(g_prefs.newPlotSamples, 10);

  SetPrefsDefaults(&g_prefs);
  struct Case {
    int32_t row, type, samples;
  };
  // The counts are fractions of the two settings, rounded down: 500 is the plot setting, and 250,
  // 125, 62 and 31 are the locus setting divided by 1, 2, 4 and 8.
  for (Case c : {Case{0, 55, 500}, Case{0, 59, 250}, Case{1, 4, 125}, Case{1, 59, 31}, Case{2, 16, 31},
                 Case{2, 59, 125}, Case{3, 1, 62}, Case{4, 25, 31}}) {
    EXPECT_EQ(LocusSampleCount(c.row, c.type), c.samples) << c.row << " " << c.type;
  }
}

TEST_F(Preferences, ColourListsKeepAtMostSixteen) {
  // The count claims 40, but the 16 colours that a list can hold are all present, so the list is
  // accepted and its count becomes 16.
  Bytes stored = U32(40);
  for (int i = 0; i < 16; ++i) stored.insert(stored.end(), {uint8_t(i), 0, 0, 0xEE});
  ResultCode r;
  CustomColorTable* list = ReadColorList(stored.data(), static_cast<uint32_t>(stored.size()), &r);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 16);
  EXPECT_EQ(list->colours[15], Rgb(15, 0, 0));
  uint8_t out[4 + 64];
  // Four bytes of count and 16 colours of four bytes each.
  EXPECT_EQ(WriteColorList(list, out), 68u);
  EXPECT_EQ(out[4 + 3], 0);  // the ignored byte is written as 0
  CustomColorTable* copy = CopyColorList(list);
  EXPECT_EQ(std::memcmp(copy, list, sizeof *list), 0);
  EngineFree(copy);
  EngineFree(list);
  // With 15 colours present, even the reduced count of 16 can't be met, so no list is made. A
  // count of 0 gives none either.
  EXPECT_EQ(ReadColorList(stored.data(), 4 + 4 * 15, &r), nullptr);
  EXPECT_EQ(ReadColorList(U32(0).data(), 4, &r), nullptr);
  EXPECT_EQ(CopyColorList(nullptr), nullptr);
  {
    ScopedAllocFaults faults({.exhausted = true});
    EXPECT_EQ(ReadColorList(stored.data(), static_cast<uint32_t>(stored.size()), &r), nullptr);
    // Null alone doesn't tell a bad list from a lack of memory; the result code does.
    EXPECT_EQ(r, kResultOutOfMemory);
  }
}

}  // namespace
