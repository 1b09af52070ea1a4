// The font table built from fixed lists of fonts: its order, default font,
// aliases and symbol font, finding stored fonts (stand-ins included), the
// stored form of names, choosing the math-symbol font, the font request of
// a style, and a document naming Windows faces and a face nobody has.
#include "winport/font_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <map>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/document/document_layout.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "platform/device_context.h"
#include "tests/core/document/document_fixture.h"
#include "tests/support/recording_ui.h"
#include "text/drawing/text_drawing.h"
#include "winport/font_table_qt.h"

namespace {

using winport::EnumeratedFont;

// Type 4 stands for a scalable font in these tests. Pitch and family are worked out from the name,
// and type comes before weight in the parameters but last in the struct.
EnumeratedFont Font(const std::string& name, uint8_t charSet = 0, bool fixed = false, int32_t type = 4,
                    int32_t weight = 400, bool italic = false) {
  return {name, charSet, winport::PitchAndFamilyOfName(name, fixed), weight, italic, type};
}

/* A font of a given pitch and family, weight and slant. */
EnumeratedFont Styled(const std::string& name, uint8_t pitchAndFamily, int32_t weight = 400, bool italic = false) {
  // Takes the pitch and family byte as given, so a test can fix the style flags whatever the name
  // suggests.
  return {name, 0, pitchAndFamily, weight, italic, 4};
}

// Lists the names in table order, with the default font's entry first.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int32_t i = 0; i < g_fontTable.count; ++i) names.push_back(g_fontTable.entries[i].faceName);
  return names;
}

// Index 0 counts as not found, so the entry at the front is not returned. The default font is
// still reachable because it has a second entry in the sorted part: "Arial" can be entry 0 and
// also be found further on.
const FontEntry* Named(const std::string& name) {
  const int32_t i = winport::FindFontByName(name.c_str());
  return i ? &g_fontTable.entries[i] : nullptr;
}

std::string DrawFace(const std::string& name) {
  const FontEntry* e = Named(name);
  return e ? FontDrawFace(e) : "";
}

// The id is zeroed and at most size - 1 characters are copied, so a name that is too long is cut
// and still ends in a NUL.
FontId Stored(const char* name, uint16_t styleWord) {
  FontId id{};
  id.styleWord = styleWord;
  std::strncpy(id.faceName, name, sizeof id.faceName - 1);
  return id;
}

class FontTableTest : public ::testing::Test {
 protected:
  // The table is freed before the count is compared. A test that builds several tables also checks
  // here that building a new one released the one before.
  ~FontTableTest() override {
    winport::FreeFontTable();
    EXPECT_EQ(EngineLiveBlocks(), blocks_) << "the table leaves nothing behind";
  }
  // The assertion returns from this helper and not from the calling test, which goes on after a
  // failed build.
  void Build(const std::vector<EnumeratedFont>& fonts, const std::string& general = "Sans Serif") {
    ASSERT_TRUE(winport::BuildFontTableFrom(fonts, general));
  }
  // Initialised when the fixture is constructed, before a test can build a table.
  int64_t blocks_ = EngineLiveBlocks();
};

TEST_F(FontTableTest, TheDefaultFontAndTheAliasesFollowWhatIsInstalled) {
  const struct {
    const char* what;
    std::vector<EnumeratedFont> fonts;
    std::string general;  // the toolkit's general family
    std::string defaultFont;
    // An empty face means that no alias was made: the name is either absent, as "Courier New" is
    // without a monospaced font, or belongs to an installed font, as "Arial" does in the third
    // case.
    std::map<std::string, std::string> aliases;  // name: the face it is drawn in ("" none)
  } cases[] = {
      {"this machine's fonts",
       {Font("DejaVu Math TeX Gyre"), Font("DejaVu Sans"), Font("DejaVu Serif"), Font("Noto Sans CJK SC", 134)},
       "Sans Serif",
       "Arial",
       {{"Arial", "DejaVu Sans"}, {"Times New Roman", "DejaVu Serif"}, {"Courier New", ""},
        {"宋体", "Noto Sans CJK SC"}, {"微软雅黑", "Noto Sans CJK SC"}}},
      {"Liberation installed",
       {Font("DejaVu Sans"), Font("Liberation Sans"), Font("Liberation Serif"), Font("Liberation Mono", 0, true),
        Font("Noto Serif CJK SC", 134), Font("Noto Sans CJK SC", 134)},
       "Sans Serif",
       "Arial",
       {{"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
        {"SimSun", "Noto Serif CJK SC"}, {"黑体", "Noto Sans CJK SC"}}},
      {"Arial itself", {Font("Zeta"), Font("Arial"), Font("DejaVu Sans")}, "", "Arial", {{"Arial", ""}}},
      {"System without Arial's faces", {Font("Zeta"), Font("System", 0, false, 1)}, "", "System", {{"Arial", ""}}},
      {"neither: the general family, not the first by name",
       {Font("Alpha Mono", 0, true), Font("Qt General")},
       "Qt General",
       "Qt General",
       {}},
      {"nothing of the preference: the first enumerated", {Font("Gamma"), Font("Alpha")}, "Sans", "Gamma", {}},
  };
  for (const auto& c : cases) {
    Build(c.fonts, c.general);
    EXPECT_EQ(g_fontTable.entries[0].faceName, c.defaultFont) << c.what;
    for (const auto& [alias, face] : c.aliases) {
      const FontEntry* e = Named(alias);
      if (face.empty()) {
        EXPECT_TRUE(!e || e->origin == kFontInstalled) << c.what << ": " << alias;
      } else {
        // A missing entry has to stop the test here, since the lines below read through the
        // pointer.
        ASSERT_NE(e, nullptr) << c.what << ": " << alias;
        EXPECT_EQ(e->origin, kFontAlias) << c.what << ": " << alias;
        EXPECT_EQ(std::string(FontDrawFace(e)), face) << c.what << ": " << alias;
      }
    }
    std::vector<std::string> sorted = Names();
    // The default font stands at the front out of order. The entries after it are sorted without
    // regard to case.
    sorted.erase(sorted.begin());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
      return strcasecmp(a.c_str(), b.c_str()) < 0;
    })) << c.what;
  }
}

TEST_F(FontTableTest, OneEntryPerNameAScalableFontWinning) {
  // The scalable "courier" is second of three spellings, between two of type 1, so neither keeping
  // the first nor letting the last replace it would pass.
  Build({Font("Courier", 0, true, 1), Font("courier", 0, true, 4), Font("Courier", 0, true, 1), Font("Beta")});
  int couriers = 0;
  // Starts at 1 because entry 0 repeats the default font and would be counted twice if that were
  // Courier.
  for (int32_t i = 1; i < g_fontTable.count; ++i) {
    if (strcasecmp(g_fontTable.entries[i].faceName, "courier") == 0) {
      ++couriers;
      EXPECT_EQ(g_fontTable.entries[i].fontType, 4);
    }
  }
  EXPECT_EQ(couriers, 1);
  // The math-symbol font is built in under both its names; an installed "Symbol" stays itself.
  EXPECT_EQ(Named("符号")->charSet, kCharsetSymbol);
  // Masked, because the entry may carry other style flags beside these.
  EXPECT_EQ(Named("符号")->styleFlags & kFontSymbolSet, kFontSymbolSet);
  Build({Font("DejaVu Sans"), Font("Symbol", 2)});
  EXPECT_EQ(Named("Symbol")->origin, kFontInstalled);
  EXPECT_EQ(DrawFace("符号"), "DejaVu Sans");
}

TEST_F(FontTableTest, StoredFontsFindTheirNameTheirStyleOrTheClosest) {
  // The high half of the byte is the family and the low half the pitch: 0x12 is roman and
  // variable, 0x22 swiss and variable, 0x31 modern and fixed, 0x42 script and variable. The stored
  // styles below are matched against flags derived from these.
  Build({Styled("Roman", 0x12), Styled("Roman Bold", 0x12, 700), Styled("Script Hand", 0x42),
         Styled("Fixed Mono", 0x31), Styled("Slanted", 0x22, 400, true)});
  ASSERT_EQ(Named("Roman Bold")->styleFlags, kFontRoman | kFontBold);
  int32_t number = 0;
  // Numbers are one more than the table index, so 1 is the default entry. Without a stored font
  // the call chooses it and returns 1, whereas a match by name returns 0.
  EXPECT_EQ(winport::FindFontIndex(&number, nullptr), 1);
  EXPECT_EQ(number, 1);
  const FontId byName = Stored("script hand", 0);
  EXPECT_EQ(winport::FindFontIndex(&number, &byName), 0) << "names match without regard to case";
  EXPECT_EQ(number, winport::FindFontByName("Script Hand") + 1);
  // "Roman" is the default here: neither Arial nor the general family is available, so the first
  // enumerated font is taken. It stands at entry 0 and again in the sorted part, and the search by
  // stored font reaches entry 0 first.
  const FontId def = Stored("Roman", 0);
  winport::FindFontIndex(&number, &def);
  EXPECT_EQ(number, 1) << "the default entry is met first";

  const struct {
    const char* stored;
    uint16_t flags;
    const char* drawnIn;
  } missing[] = {
      {"Garamond Bold", kFontRoman | kFontBold, "Roman Bold"},  // the first entry of the same flags
      {"Italic Roman", kFontRoman | kFontItalic, "Slanted"},    // the closest: italic where the best was not
      {"Wingbats", kFontSymbolSet, "符号"},
  };
  for (const auto& m : missing) {
    const FontId font = Stored(m.stored, m.flags);
    const int32_t before = winport::FontEntryCount();
    EXPECT_NE(winport::FindFontIndex(&number, &font), 0) << m.stored;
    ASSERT_EQ(number, before + 1) << m.stored << ": a stand-in of its own";
    const FontEntry& standIn = g_fontTable.entries[number - 1];
    EXPECT_STREQ(standIn.faceName, m.stored);
    EXPECT_EQ(standIn.styleFlags, m.flags);
    EXPECT_EQ(std::string(FontDrawFace(&standIn)), DrawFace(m.drawnIn)) << m.stored;
    FontId back{};
    // The size returned is the name's length plus 5, so "Garamond Bold" with 13 characters gives
    // 18.
    EXPECT_EQ(winport::GetFontEntry(&back, number), static_cast<int32_t>(std::strlen(m.stored)) + 5);
    EXPECT_STREQ(back.faceName, m.stored) << "saved under its own name";
    // A repeated lookup must return the same number with result 0; otherwise a document naming one
    // absent font many times would add an entry for each mention.
    int32_t again = 0;
    EXPECT_EQ(winport::FindFontIndex(&again, &font), 0) << m.stored << ": found by name the next time";
    EXPECT_EQ(again, number);
  }
  // Valid numbers run from 1 to the entry count. One past the end and 0 both give size 0.
  EXPECT_EQ(winport::GetFontEntry(nullptr, winport::FontEntryCount() + 1), 0);
  EXPECT_EQ(winport::GetFontEntry(nullptr, 0), 0);
  // Stand-ins are bounded: past the limit a name takes its closest font's number.
  for (int i = 0; i < winport::kMaxStandInFonts + 3; ++i) {
    const FontId font = Stored(("Nobody " + std::to_string(i)).c_str(), kFontRoman | kFontBold);
    winport::FindFontIndex(&number, &font);
  }
  EXPECT_EQ(number, winport::FindFontByName("Roman Bold") + 1);
}

TEST_F(FontTableTest, LongNamesAreStoredCutOnACharacterBoundaryAndFoundAgain) {
  const std::string longName = "思源宋体超长的字体名称测试 Extra";  // 13 characters of 3 bytes reach past 31 bytes
  Build({Font("DejaVu Sans"), Font(longName, 134)});
  const int32_t number = winport::FindFontByName(longName.c_str()) + 1;
  // A name that is not found would give 0 + 1 = 1, so the number has to be larger.
  ASSERT_GT(number, 1);
  EXPECT_STREQ(g_fontTable.entries[number - 1].faceName, longName.c_str()) << "whole in memory";
  FontId stored{};
  const int32_t size = winport::GetFontEntry(&stored, number);
  const size_t cut = std::strlen(stored.faceName);
  // The stored name has room for 31 bytes. With characters of 3 bytes the longest whole cut is 30
  // bytes, or ten characters, hence the remainder of 0 below.
  EXPECT_LE(cut, 31u);
  EXPECT_EQ(cut % 3, 0u) << "no character split";
  EXPECT_EQ(longName.compare(0, cut, stored.faceName), 0);
  EXPECT_EQ(size, static_cast<int32_t>(cut) + 5);
  int32_t found = 0;
  EXPECT_EQ(winport::FindFontIndex(&found, &stored), 0);
  EXPECT_EQ(found, number);
}

TEST_F(FontTableTest, WidthsOfCondensedAndExpandedStyles) {
  const struct {
    // Setting 2 takes 80 % of the average width and 3 takes 125 %, rounded: 5.6 becomes 6 and 8.75
    // becomes 9. Setting 4 gives 13 for 10, which is 12.5 rounded up. Settings 0 and 1 give 0,
    // leaving the width to the font.
    int32_t setting, average, width;
  } cases[] = {{2, 7, 6}, {3, 7, 9}, {0, 7, 0}, {1, 7, 0}, {2, 10, 8}, {4, 10, 13}};
  for (const auto& c : cases) EXPECT_EQ(winport::ScaledFontWidth(c.setting, c.average), c.width) << c.setting;

  Build({Font("DejaVu Sans"), Font("DejaVu Serif")});
  TextStyle style{};
  // A style holds a font number, so 1 is added to the table index.
  style.font = static_cast<int16_t>(winport::FindFontByName("Arial") + 1);
  style.size = 20;
  style.bold = kStyleOn;
  FontRequest request{};
  winport::TextStyleToLogFont(&style, &request);
  // A negative height asks for a character height, without the internal leading, as in a Windows
  // LOGFONT.
  EXPECT_EQ(request.height, -NestedTextSize(style));
  EXPECT_EQ(request.weight, 700);
  EXPECT_STREQ(request.faceName, "DejaVu Sans") << "an alias asks for the face it is drawn in";
  EXPECT_EQ(request.width, 0);
  style.width = 2;
  winport::TextStyleToLogFont(&style, &request);
  style.width = 3;
  FontRequest wide{};
  winport::TextStyleToLogFont(&style, &wide);
  EXPECT_GT(request.width, 0);
  EXPECT_LT(request.width, wide.width) << "80 % against 125 % of one average width";
}

// Reads the fonts really installed, so the expectations hold for a machine that has DejaVu Sans
// and Noto Sans CJK SC.
TEST_F(FontTableTest, TheFontDatabaseGivesTheTableOfThisMachine) {
  ASSERT_TRUE(winport::BuildFontTable());
  EXPECT_STREQ(g_fontTable.entries[0].faceName, "Arial") << "DejaVu Sans is installed with the tests' fonts";
  const std::string arial = DrawFace("Arial");
  // Liberation Sans is preferred for Arial where it is installed, so two answers are accepted and
  // the one found is used for the checks below.
  EXPECT_TRUE(arial == "Liberation Sans" || arial == "DejaVu Sans") << arial;
  EXPECT_NE(Named("DejaVu Sans"), nullptr);
  EXPECT_EQ(Named("符号")->charSet, kCharsetSymbol);
  EXPECT_EQ(Named("Noto Sans CJK SC")->charSet, 134) << "found in the pass of the code page's set";
  // The toolkit font of a style: its draw face, pixel size, weight, and the width as its stretch.
  TextStyle style{};
  style.font = static_cast<int16_t>(winport::FindFontByName("Arial") + 1);
  style.size = 24;
  style.italic = kStyleOn;
  style.width = 2;
  FontRequest request{};
  PlatformFont* font = winport::CreateFontFromSpec(&style, &request);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->font.family().toStdString(), arial);
  EXPECT_EQ(font->font.pixelSize(), NestedTextSize(style));
  EXPECT_TRUE(font->font.italic());
  // A range and not exactly 80, because the stretch comes from a width already rounded to whole
  // pixels.
  EXPECT_GT(font->font.stretch(), 70);
  EXPECT_LT(font->font.stretch(), 90) << "80 % of the face's own width";
  // The caller's request and the one kept in the font must agree on the width that was worked out.
  EXPECT_EQ(request.width, font->request.width);
  winport::DeletePlatformFont(font);
  // The symbol font takes its face from this index and not from style.font, which is still Arial,
  // so the index has to be set before the call. The request pointer may be null.
  g_symbolFontIndex = winport::FindFontByName("符号");
  PlatformFont* symbol = winport::CreateSymbolFont(&style, nullptr);
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->request.charSet, kCharsetSymbol);
  EXPECT_EQ(symbol->font.family().toStdString(), "DejaVu Sans") << "symbols drawn in a Unicode face";
  winport::DeletePlatformFont(symbol);
}

TEST_F(FontTableTest, PitchAndFamilyByTheName) {
  // The family follows the name and the pitch follows the flag: "Liberation Mono" passed as not
  // fixed is still modern, but with variable pitch.
  const struct {
    const char* name;
    bool fixed;
    uint8_t family;
  } cases[] = {
      {"DejaVu Sans", false, kFamilySwiss},       {"DejaVu Serif", false, kFamilyRoman},
      {"DejaVu Sans Mono", true, kFamilyModern},  {"Noto Serif CJK SC", false, kFamilyRoman},
      {"URW Chancery L", false, kFamilyScript},   {"DejaVu Math TeX Gyre", false, kFamilyDecorative},
      {"Liberation Mono", false, kFamilyModern},
  };
  for (const auto& c : cases) {
    const uint8_t pf = winport::PitchAndFamilyOfName(c.name, c.fixed);
    EXPECT_EQ(pf & 0xF0, c.family) << c.name;
    EXPECT_EQ(pf & 0x0F, c.fixed ? kPitchFixed : kPitchVariable) << c.name;
  }
  // Code page 936, simplified Chinese, maps to character set 134; the two Western pages tried here
  // map to 0.
  EXPECT_EQ(winport::CodePageCharset(936), 134);
  EXPECT_EQ(winport::CodePageCharset(1252), 0);
  EXPECT_EQ(winport::CodePageCharset(437), 0);
}

// Preferences are global, so they are set to their defaults before and after each test, and a
// prompt left scheduled is cancelled. This destructor runs before the base one, so that happens
// while the font table still exists.
class SymbolFontTest : public FontTableTest {
 protected:
  SymbolFontTest() { SetPrefsDefaults(&g_prefs); }
  ~SymbolFontTest() override {
    SetPrefsDefaults(&g_prefs);
    winport::CancelSymbolFontPrompt();
  }
  // snprintf cuts a name that is too long for the field and still terminates it.
  void Prefer(const char* name) { std::snprintf(g_prefs.symbolFont, sizeof g_prefs.symbolFont, "%s", name); }
  RecordingUi ui_;
};

TEST_F(SymbolFontTest, TheBuiltInSymbolFontIsChosenWithoutAsking) {
  Build({Font("DejaVu Sans")});
  ASSERT_TRUE(winport::ChooseSymbolFont());
  EXPECT_EQ(g_symbolFontIndex, winport::FindFontByName("符号"));
  // A preferred name missing from the table falls back silently: no message box is shown and no
  // prompt is scheduled.
  Prefer("Nobody Symbol");
  ASSERT_TRUE(winport::ChooseSymbolFont());
  EXPECT_EQ(g_symbolFontIndex, winport::FindFontByName("符号")) << "a font the table lacks falls back";
  EXPECT_TRUE(ui_.CallsNamed("ShowMessageBox").empty());
  EXPECT_FALSE(winport::SymbolFontPromptScheduled(nullptr));
}

TEST_F(SymbolFontTest, APreferredFontThatIsNoSymbolFontIsQuestioned) {
  Build({Font("DejaVu Sans")});
  Prefer("DejaVu Sans");
  // The answer has to be queued before the call, because the question is asked and answered inside
  // ChooseSymbolFont.
  ui_.QueueAnswer(0);  // No: it stays
  ASSERT_TRUE(winport::ChooseSymbolFont());
  EXPECT_EQ(ui_.CallsNamed("ShowMessageBox").size(), 1u);
  EXPECT_EQ(g_symbolFontIndex, winport::FindFontByName("DejaVu Sans"));
  ui_.QueueAnswer(1);  // Yes: the built-in one, and the prompt without its alert
  ASSERT_TRUE(winport::ChooseSymbolFont());
  EXPECT_EQ(g_symbolFontIndex, winport::FindFontByName("符号"));
  // Starts as the opposite of the expected value, so the check fails if the call leaves it
  // untouched.
  bool withAlert = true;
  EXPECT_TRUE(winport::SymbolFontPromptScheduled(&withAlert));
  EXPECT_FALSE(withAlert);
}

TEST_F(SymbolFontTest, WithoutAnySymbolFontTheAlertIsScheduled) {
  // An installed family takes the name "符号" without being a symbol font: nothing is built in under it.
  Build({Font("DejaVu Sans"), Font("符号")});
  // The preferred name is absent and the built-in font could not be added, so both ways to a
  // symbol font are closed. The call still succeeds, with index 0, the default entry.
  Prefer("Nobody Symbol");
  ASSERT_TRUE(winport::ChooseSymbolFont());
  EXPECT_EQ(g_symbolFontIndex, 0);
  bool withAlert = false;
  EXPECT_TRUE(winport::SymbolFontPromptScheduled(&withAlert));
  EXPECT_TRUE(withAlert) << "alert 139";
}

// A page stream naming Windows faces and a face nobody has, read and written with the real table.
class FontDocumentTest : public DocumentTest {
 protected:
  // Swaps the recording services' font lookups for the real ones, so that reading and writing a
  // document go through the table. EXPECT is used because a fatal assertion cannot return from a
  // constructor.
  FontDocumentTest() {
    ui_.Services().GetFontEntry = winport::GetFontEntry;
    ui_.Services().FindFontIndex = winport::FindFontIndex;
    EXPECT_TRUE(winport::BuildFontTableFrom(
        std::vector<EnumeratedFont>{Font("DejaVu Sans"), Font("DejaVu Serif"), Font("Noto Sans CJK SC", 134),
                                    Font("Noto Serif CJK SC", 134)},
        "Sans Serif"));
  }
  ~FontDocumentTest() override { winport::FreeFontTable(); }
};

TEST_F(FontDocumentTest, ADocumentKeepsTheNamesOfItsFonts) {
  const char* names[] = {"Arial", "宋体", "Nobody Sans"};
  // The stream holds a header, three fonts, three styles and three captions, then the end of the
  // page. Caption i names style i, which leads to font i, so the names can be checked by position.
  Bytes parts = Bytes().Append(PageHeaderChunk(3));
  for (int i = 0; i < 3; ++i) parts.Append(FontChunk(i == 1 ? kFontRoman : 0, names[i]));
  for (uint16_t i = 0; i < 3; ++i) parts.Append(StyleChunk(i, 12));
  for (uint16_t i = 0; i < 3; ++i) parts.Append(CaptionObject(Bytes().Chunk(kChunkStyleIndex, Bytes().U16({i}))));
  parts.Empty(kChunkPageEnd);
  Sketch* read = nullptr;
  ASSERT_EQ(ReadStream(parts.v, NativeLayout(kStreamDocument), &read), kResultOk);
  const std::vector<SketchObject*> captions = Objects(read);
  ASSERT_EQ(captions.size(), 3u);
  // "Nobody Sans" has no fixed substitute, so its null entry asks merely for a face that the table
  // knows.
  const char* drawnIn[] = {"DejaVu Sans", "Noto Serif CJK SC", nullptr};
  for (int i = 0; i < 3; ++i) {
    const FontEntry* e = FontEntryOfNumber(captions[i]->label.style.font);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->faceName, names[i]);
    const std::string face = FontDrawFace(e);
    if (drawnIn[i]) {
      EXPECT_EQ(face, drawnIn[i]) << names[i];
    } else {
      EXPECT_NE(winport::FindFontByName(face.c_str()), 0) << names[i] << " is drawn in an installed face";
    }
  }
  std::vector<std::string> saved;
  for (const std::vector<uint8_t>& font : ChunksOf(WriteStream(read, false), kChunkFont)) {
    // The name starts after the first two bytes of the font chunk and is read up to its NUL.
    saved.emplace_back(reinterpret_cast<const char*>(font.data() + 2));
  }
  // The stored names come back in their order, not the faces they were drawn in, so the document
  // still asks for "Arial" and "宋体" on a machine that has them.
  EXPECT_EQ(saved, (std::vector<std::string>{"Arial", "宋体", "Nobody Sans"}));
}

}  // namespace
