// Coordinate systems and tables through the native file: systems of every
// grid form and tables of values (tracking and not, Chinese headings and
// mark-up cells, a corner left of and above the page's origin) written and
// read back give the same objects, and a second write the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/graphs/coordinate_system_build.h"
#include "kinds/graphs/grid_forms.h"
#include "kinds/tables/table_layout.h"
#include "kinds/tables/tables.h"
#include "tests/core/document/document_fixture.h"
#include "tests/support/document_scenes.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/test_constructions.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

// The test pairs objects of the written page with those of the page read back by their place in
// page order. These helpers give it the lists to pair and the cell texts to compare.
class GraphDocumentTest : public DocumentTest {
 protected:
  // Gives the empty string both for a missing cell and for a cell without a tree, so the two
  // compare equal. A cell that must hold text therefore needs an expected text of its own.
  static std::string CellText(SketchObject* table, int32_t row, int32_t column) {
    const TableCell* c = TableCellAt(table, row, column);
    return c && c->tree ? PlainTextOf(c->tree) : "";
  }
  // Keeps the order of the page, so entry i of two such lists is the same object as long as both
  // pages hold the same objects in the same order.
  static std::vector<SketchObject*> OfKind(const Sketch* page, int32_t kind) {
    std::vector<SketchObject*> found;
    for (SketchObject* o : Objects(page)) {
      if (o->kind == kind) found.push_back(o);
    }
    return found;
  }
};

TEST_F(GraphDocumentTest, SystemsOfEveryFormAndTablesComeBackTheSameAndWriteTheSameBytes) {
  SketchDocument* written = nullptr;
  ASSERT_EQ(NewSketchDocument(&written, nullptr), kResultOk);
  written->windowWidth = 800;
  written->windowHeight = 600;
  Sketch* page = nullptr;
  ASSERT_EQ(AddPage(written, &page, kDocumentPages), kResultOk);
  {
    ScopedCurrentPage current(page);
    page->window = {0, 0, 400, 300};
    for (int32_t form : {kGridPolar, kGridSquare, kGridRectangular}) {
      ASSERT_NE(CreateCoordinateSystem(0, 0, 1, form, nullptr, nullptr), nullptr);
    }
    // The two segments are 90 and 70 long, so the two measures of the second table differ and an
    // exchange of their values would show.
    SketchObject* length = BuildObject(kCodeMeasureLength, {BuildObject(kCodeSegment, {FreePoint(0, 0), FreePoint(90, 0)})});
    SketchObject* angle = BuildObject(kCodeMeasureLength, {BuildObject(kCodeSegment, {FreePoint(0, 9), FreePoint(70, 9)})});
    SketchObject* tracking = BuildObject(kCodeTable, {length});
    AppendTableEntry(tracking);
    SketchObject* frozen = BuildObject(kCodeTable, {length, angle});
    SetTableTracksLastRow(frozen, false);
    AppendTableEntry(frozen);
    MarkupNode* heading = nullptr;
    // Two text nodes at different depths, whose plain text is joined to "长度1"; the end of the test
    // expects exactly that.
    ASSERT_EQ(ParseMarkup(&heading, "<H<T'长度'><SW2<T'1'>>>", nullptr), kParseOk);
    SetTableCell(frozen, 1, 1, heading);
    MarkupNode* cell = nullptr;
    ASSERT_EQ(ParseMarkup(&cell, "</<T'1'><T'2'>>", nullptr), kParseOk);
    SetTableCell(frozen, 2, 2, cell);
    // Negative on purpose: the corner compares equal after reading only if the sign survives in
    // the file.
    frozen->bounds.left = -40;
    frozen->bounds.top = -12;
  }
  // Starts as a value other than kResultOk, so the check after the first write passes only if the
  // writer stores its code.
  ResultCode result = -1;
  const std::vector<uint8_t> first = Write(written, false, &result);
  EXPECT_EQ(result, kResultOk);
  ASSERT_EQ(Read(first), kResultOk);
  EXPECT_FALSE(copy_);
  const std::vector<uint8_t> second = Write(document_, false, &result);
  // Counts the leading bytes that the two writes share, so a failure names the first offset that
  // differs instead of printing two whole files.
  size_t differ = 0;
  while (differ < first.size() && differ < second.size() && first[differ] == second[differ]) ++differ;
  EXPECT_EQ(differ, first.size()) << "the second write differs at byte " << differ << " of " << first.size() << "/"
                                  << second.size();

  const Sketch* a = written->pages[0];
  const Sketch* b = Page(0);
  // The pairing by index below means nothing unless both pages hold equally many objects, so a
  // difference ends the test here.
  ASSERT_EQ(Objects(a).size(), Objects(b).size());
  const auto systemsA = OfKind(a, kKindCoordinateSystem), systemsB = OfKind(b, kKindCoordinateSystem);
  ASSERT_EQ(systemsB.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const auto* x = KindData<CoordSystemKindData>(systemsA[i]);
    const auto* y = KindData<CoordSystemKindData>(systemsB[i]);
    EXPECT_EQ(y->gridForm, x->gridForm);
    EXPECT_EQ(y->xUnit, x->xUnit);
    EXPECT_EQ(y->gridYSpacing, x->gridYSpacing);
    EXPECT_TRUE(systemsB[i]->defined);
  }
  const auto tablesA = OfKind(a, kKindTable), tablesB = OfKind(b, kKindTable);
  ASSERT_EQ(tablesB.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TableKindData* x = TableDataOf(tablesA[i]);
    const TableKindData* y = TableDataOf(tablesB[i]);
    EXPECT_EQ(y->rowsInUse, x->rowsInUse);
    EXPECT_EQ(y->columns, x->columns);
    EXPECT_EQ(y->tracksLastRow, x->tracksLastRow);
    EXPECT_EQ(tablesB[i]->bounds.left, tablesA[i]->bounds.left);
    EXPECT_EQ(tablesB[i]->bounds.top, tablesA[i]->bounds.top);
    // Starts at 1 and stops below the counts: with rowsInUse 3 it visits rows 1 and 2.
    for (int32_t r = 1; r < x->rowsInUse; ++r) {
      for (int32_t c = 1; c < x->columns; ++c) {
        EXPECT_EQ(CellText(tablesB[i], r, c), CellText(tablesA[i], r, c)) << i << ": " << r << ", " << c;
      }
    }
  }
  // Fixed expectations beside the comparisons: if the heading had never reached the written table,
  // both sides would be equally empty and the loop would still pass.
  EXPECT_EQ(CellText(tablesB[1], 1, 1), "长度1");
  EXPECT_EQ(tablesB[1]->bounds.left, -40);
  // This document belongs to the test; the one read back is held by the fixture in document_.
  FreeSketchDocument(written);
}

}  // namespace
