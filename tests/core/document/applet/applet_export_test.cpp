// The web page export: the page text of an empty page byte for byte, the
// angle parameters, the title, the keyword rows, quoting and escaping, the
// numbering with objects left out (and selected), and a page of every kind
// with Chinese captions, a caption holding "&lt;" and an undefined point,
// which Python's html.parser reads (tests/tools/check_web_page.py).
#include "core/document/applet/applet_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/storage/record_stream.h"
#include "interact/commands/applet_button_source.h"
#include "interact/commands/old_button_payload.h"
#include "tests/core/document/document_fixture.h"
#include "tests/support/document_scenes.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/old_documents.h"
#include "tests/support/test_constructions.h"
#include "text/drawing/text_drawing.h"
#include "text/install_text.h"
#include "text/labels/auto_labels.h"
#include "text/labels/captions.h"
#include "text/markup/markup_language.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a document with one empty page that is also the current page, in a 640 by 480
// window, with degrees and a white background. The expected page texts rely on these values.
class AppletExportTest : public DocumentTest {
 protected:
  AppletExportTest() {
    InstallTextEngine();
    InstallAppletButtonSource();
    InstallOldButtonPayload();
    // The maker is a global hook, so the one found here is kept and put back by the destructor.
    previousMaker_ = SetOldButtonMaker(MakeTestButton);
    SetDesktopTextPort(&port_);
    EXPECT_EQ(NewSketchDocument(&own_, nullptr), kResultOk);
    page_ = NewSketch(0, own_);
    // Once attached, the page belongs to the document, which is why the destructor frees just the
    // document.
    EXPECT_EQ(AttachDocumentItem(own_, page_, kDocumentPages), kResultOk);
    own_->currentPage = page_;
    page_->window = {0, 0, 640, 480};
    page_->prefs.angleUnit = kAngleDegrees;
    page_->prefs.colours.colours[kColourBackground] = kWhite;
    SetCurrentPage(page_);
  }
  ~AppletExportTest() override {
    // The page must stop being current before its document is freed. The text port is unhooked
    // here too, because port_ is destroyed right after this body.
    SetCurrentPage(nullptr);
    FreeSketchDocument(own_);
    SetOldButtonMaker(previousMaker_);
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
  }

  /* The page of the document exported into memory; *result the export's code. */
  std::string Export(SketchDocument* document, const char* fileName = "page.htm", ResultCode* result = nullptr) {
    StreamHandle h = 0;
    EXPECT_EQ(StreamOpenMemory(0, &h), kResultOk);
    const ResultCode r = ExportAppletPage(h, document, fileName);
    if (result) *result = r;
    int32_t length = 0;
    EXPECT_EQ(StreamClose(h, nullptr), kResultOk);
    // The contents are taken after the stream is closed and then belong to the caller, who frees
    // them with EngineFree. The string is built from the length, as the bytes need not end in a
    // NUL.
    void* bytes = StreamTakeContents(h, &length);
    std::string text(static_cast<const char*>(bytes), static_cast<size_t>(length));
    EngineFree(bytes);
    return text;
  }
  /* The Construction parameter's lines as written (escaped). */
  static std::string Construction(const std::string& page) {
    const std::string open = "<PARAM NAME=Construction VALUE=\"\r\n";
    // If the opening text is missing, from is npos and the second search also finds nothing, so
    // the check below returns before any arithmetic on npos. The line break after the last script
    // line is kept; an empty page gives an empty string.
    const size_t from = page.find(open);
    const size_t to = page.find("\">\r\nSorry", from);
    if (from == std::string::npos || to == std::string::npos) return "(none)";
    return page.substr(from + open.size(), to - from - open.size());
  }
  SketchObject* Caption(std::string_view text, int16_t x, int16_t y) {
    CaptionSpec spec{};
    EXPECT_TRUE(NewCaptionSpec(&spec, g_prefs.defaultStyles[kTextCaption], x, y));
    // The spec arrives with a markup tree of its own. It is freed before being replaced by the
    // plain text, so characters such as "<" in the text are taken literally.
    FreeMarkupNode(spec.root);
    spec.root = PlainTextToMarkup(text.data(), text.size(), true);
    CreationSpec c{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, 19, 0};
    int32_t status = 0;
    return CreateObject(&c, &spec, 0, 0, nullptr, true, false, &status, false);
  }

  FakeTextPort port_;
  SketchDocument* own_ = nullptr;
  Sketch* page_ = nullptr;
  OldButtonMaker previousMaker_ = nullptr;
};

TEST_F(AppletExportTest, AnEmptyPageIsTheWholePageText) {
  SetSketchName(page_, "Test");
  // Starts at a value other than the expected code, so the check at the end shows that the export
  // set it. A page without objects counts as fully exported.
  ResultCode r = 0;
  EXPECT_EQ(Export(own_, "page.htm", &r),
            "<!--This file created by Dravelin 4.03-->\r\n<HTML>\r\n"
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
            "<TITLE>Test</TITLE></HEAD><BODY>\r\n"
            "<P><HR SIZE=\"4\">This page shows a sketch made with Dravelin, running in the "
            "<A HREF=\"jdv/\">JavaDravelin</A> applet.<HR SIZE=\"4\"></P>\r\n"
            "<H4 ALIGN=CENTER><APPLET CODE=\"DVL.class\"  ARCHIVE=\"jdv4.jar\" CODEBASE=\"jdv\" WIDTH=640 HEIGHT=480 "
            "ALIGN=CENTER><PARAM NAME=MeasureInDegrees VALUE=1><PARAM NAME=DirectedAngles VALUE=0>\r\n"
            "<PARAM NAME=BackRed VALUE=255>\r\n<PARAM NAME=BackGreen VALUE=255>\r\n<PARAM NAME=BackBlue VALUE=255>\r\n"
            "<PARAM NAME=Construction VALUE=\"\r\n\">\r\n"
            "Sorry, this page requires a Java-compatible web browser.</APPLET>\r\n"
            "<P ALIGN=CENTER>Test</P></H4>\r\n</BODY>\r\n</HTML>\r\n");
  EXPECT_EQ(r, kResultAppletAllExported);
}

TEST_F(AppletExportTest, TheAngleUnitAndBackgroundAreParameters) {
  // In radians the degrees parameter is left out altogether, not written as 0.
  page_->prefs.angleUnit = kAngleRadians;
  page_->prefs.colours.colours[kColourBackground] = Rgb(10, 20, 30);
  std::string page = Export(own_);
  EXPECT_EQ(page.find("MeasureInDegrees"), std::string::npos);
  EXPECT_NE(page.find("<PARAM NAME=BackRed VALUE=10>\r\n<PARAM NAME=BackGreen VALUE=20>\r\n"
                      "<PARAM NAME=BackBlue VALUE=30>\r\n"),
            std::string::npos);
  // For directed degrees MeasureInDegrees is followed at once by the background values, so no
  // DirectedAngles parameter is written. With plain degrees it is written as 0.
  page_->prefs.angleUnit = kAngleDirectedDegrees;
  page = Export(own_);
  EXPECT_NE(page.find("ALIGN=CENTER><PARAM NAME=MeasureInDegrees VALUE=1>\r\n<PARAM NAME=Back"), std::string::npos);
}

TEST_F(AppletExportTest, TheTitleComesFromThePageOrTheFile) {
  struct Case {
    const char* pageName;
    const char* fileName;
    const char* title;
  };
  // A page name wins over the file name. Otherwise the folder and the last extension are dropped,
  // so "My.Sketch.htm" gives "My.Sketch", and an empty file name gives "Java Sketch". Quotes, "&"
  // and angle brackets are removed from a page name, and Chinese text passes unchanged.
  for (const Case& c : {Case{nullptr, "My.Sketch.htm", "My.Sketch"}, Case{nullptr, "/a/b/c.htm", "c"},
                        Case{nullptr, "", "Java Sketch"}, Case{"A \"&<b>\" page", "x.htm", "A b page"},
                        Case{"几何", "x.htm", "几何"}}) {
    SetSketchName(page_, c.pageName);
    const std::string page = Export(own_, c.fileName);
    EXPECT_NE(page.find(std::string("<TITLE>") + c.title + "</TITLE>"), std::string::npos) << c.title;
    EXPECT_NE(page.find(std::string("<P ALIGN=CENTER>") + c.title + "</P>"), std::string::npos) << c.title;
  }
}

TEST_F(AppletExportTest, LinesNameKeywordsParentsAndModifiers) {
  SketchObject* a = FreePoint(100, 50);
  SketchObject* b = FreePoint(200, 50);
  // A point that cannot be selected is written as FixedPoint instead of Point.
  b->selectable = 0;
  StoreLabelText(a, "A");
  a->label.shown = 1;
  // The numbers follow the order of creation, so a is 1 and b is 2. The segment was built from {a,
  // b} but is written as Segment(2,1), while the circle keeps the order (1,2).
  SketchObject* s = BuildObject(kCodeSegment, {a, b});
  s->lineStyle = kLineThick;
  s->colour = static_cast<int32_t>(Rgb(1, 2, 3));
  // A hidden object still gets its line and number, with "hidden" among its modifiers.
  SetObjectHidden(BuildObject(kCodeMidpoint, {s}), kHiddenByUser, false);
  BuildObject(kCodeCircleByPoint, {a, b})->trace = 1;
  ResultCode r = 0;
  EXPECT_EQ(Construction(Export(own_, "x.htm", &r)),
            "{1} Point(100,50)[label('A')];\r\n"
            "{2} FixedPoint(200,50);\r\n"
            "{3} Segment(2,1)[color(1,2,3),thick];\r\n"
            "{4} Midpoint(3)[color(255,0,0),hidden];\r\n"
            "{5} Circle(1,2)[color(0,128,0),traced];\r\n");
  EXPECT_EQ(r, kResultAppletAllExported);
}

TEST_F(AppletExportTest, TextsAreQuotedAndEscaped) {
  // A quote inside a text is doubled, and ";" becomes ":" because it ends a script line.
  Caption("it's; ok", 10, 10);
  // A double quote would close the VALUE attribute, so it becomes two single quotes, which are
  // then doubled. The four after "hi" and the closing quote make five.
  Caption("say \"hi\"", 10, 40);
  // The text's own ";" turns into ":" while the ones in "&lt;" and "&gt;" remain, so the
  // replacement has to come before the HTML escaping.
  Caption("&lt; <b>", 10, 70);
  Caption("two\r\nlines\nthree", 10, 100);
  const std::string lines = Construction(Export(own_));
  EXPECT_NE(lines.find("'it''s: ok'"), std::string::npos) << lines;
  EXPECT_NE(lines.find("'say ''''hi'''''"), std::string::npos) << lines;
  // The applet reads back "&lt; <b>": the markup a caption holds stays text.
  EXPECT_NE(lines.find("'&amp;lt: &lt;b&gt;'"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("<b>"), std::string::npos);
  // A text's line breaks would end the script's line: blanks.
  EXPECT_NE(lines.find("'two lines three'"), std::string::npos) << lines;
}

TEST_F(AppletExportTest, ObjectsLeftOutAreSelectedWithWhatIsBuiltOnThem) {
  SketchObject* a = FreePoint(100, 50);
  SketchObject* b = FreePoint(200, 50);
  SketchObject* bisector = BuildObject(kCodeAngleBisector, {b, a, FreePoint(150, 150)});  // no keyword
  // This point and the segment below are of kinds the export can write. They drop out because a
  // parent has no line, and so no number to refer to.
  SketchObject* on = BuildObject(kCodePointOnPath, {bisector}, {0.5});
  SketchObject* s = BuildObject(kCodeSegment, {on, b});
  // The selection made here must be gone afterwards: the export replaces it with the three objects
  // it left out.
  SelectObject(a);
  ResultCode r = 0;
  const std::string lines = Construction(Export(own_, "x.htm", &r));
  EXPECT_EQ(r, kResultAppletSomeLeftOut);
  EXPECT_EQ(lines, "{1} Point(100,50);\r\n{2} Point(200,50);\r\n{3} Point(150,150);\r\n");
  EXPECT_EQ(SelectionCount(), 3u);
  EXPECT_TRUE(IsSelected(bisector) && IsSelected(on) && IsSelected(s));
  EXPECT_FALSE(IsSelected(a));
}

TEST_F(AppletExportTest, APageOfEveryKindParsesAsHtml) {
  // The old page of every kind (undefined points among them), every construction the kinds build, captions.
  ASSERT_EQ(Read(OldDocumentBytes(OldEveryKindDocument(false))), kResultUnknownObjects);
  // New objects go to the current page, so this must come before the constructions and captions
  // are made, or they would land on the fixture's empty page.
  SetCurrentPage(Page(0));
  BuildEveryConstruction();
  Caption("中文说明：三角形的外心", 20, 420);
  Caption("&lt; stays text", 20, 450);  // its ";" is written ":", and the reference stays text
  ResultCode r = 0;
  const std::string page = Export(document_, "every kind.htm", &r);
  EXPECT_EQ(r, kResultAppletSomeLeftOut);
  const std::string lines = Construction(page);
  // The leading "} " and the closing "(" keep one keyword from matching inside another: "} Point("
  // is not found in "} FixedPoint(", nor "} Intersect(" in "} Intersect1(".
  const char* keywords[] = {"} Point(", "} FixedPoint(", "} Segment(", "} Ray(", "} Line(", "} Circle(",
                            "} Midpoint(", "} Point on object(", "} Polygon(", "} Circle interior(", "} FixedText(",
                            "} Distance(", "} Calculate(", "} CoordSysByAxes(", "} HorizontalAxis(",
                            "} VerticalAxis(", "} Intersect2(", "} AnimateButton(", "} HideButton(",
                            "} Perpendicular(", "} Parallel(", "} UnitPoint(", "} Intersect(", "} Intersect1(",
                            "} Circle by radius("};
  for (const char* keyword : keywords) EXPECT_NE(lines.find(keyword), std::string::npos) << keyword;
  EXPECT_NE(lines.find("'中文说明：三角形的外心'"), std::string::npos);
  // Undefined points have no usable coordinates, and none of these may be printed as a number. The
  // search covers captions too, so a caption added here must not contain "nan" or "inf".
  EXPECT_EQ(lines.find("nan"), std::string::npos);
  EXPECT_EQ(lines.find("inf"), std::string::npos);
  // The process id keeps test runs going on at the same time from writing the same file.
  const fs::path file = fs::temp_directory_path() / ("applet_export_" + std::to_string(::getpid()) + ".htm");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the script opens it. Binary mode leaves the line breaks as exported.
  std::ofstream(file, std::ios::binary).write(page.data(), static_cast<std::streamsize>(page.size()));
  // The script gets the file and two texts to look for. The second carries the script's own single
  // quotes and a plain "&", as it should read once the HTML references are decoded.
  const std::string command = "\"" DRAVELIN_PYTHON "\" \"" DRAVELIN_SOURCE_DIR "/tests/tools/check_web_page.py\" \"" +
                              file.string() + "\" '中文说明：三角形的外心' \"'&lt: stays text'\"";
  EXPECT_EQ(std::system(command.c_str()), 0) << "the page does not parse as the applet's page: " << file;
  fs::remove(file);
}

}  // namespace
