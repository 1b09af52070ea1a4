// The invariant checker of the tests finds what it is there to find.
#include <gtest/gtest.h>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "tests/support/page_fixture.h"

namespace {

class PageInvariantsTest : public PageFixture {};

TEST_F(PageInvariantsTest, BrokenPagesAreReported) {
  SketchObject* a = FreePoint(0, 0);
  SketchObject* b = FreePoint(1, 0);
  SketchObject* s = Construct(kCodeSegment, {a, b});
  ExpectConsistent();

  ++page()->hiddenCount;
  EXPECT_NE(CheckPageInvariants(page()).find("hidden count"), std::string::npos);
  --page()->hiddenCount;

  ListItems(a->children)[0] = b->handle;  // a names the wrong child
  EXPECT_NE(CheckPageInvariants(page()), "");
  ListItems(a->children)[0] = s->handle;

  s->ringIndex = 10;
  EXPECT_NE(CheckPageInvariants(page()).find("ring"), std::string::npos);
  s->ringIndex = 6;

  b->selectionLink = nullptr;  // says selected, listed nowhere
  EXPECT_NE(CheckPageInvariants(page()).find("selection"), std::string::npos);
  b->selectionLink = NotLinked();

  a->markWord |= kMarkInSlot;
  EXPECT_NE(CheckPageInvariants(page()).find("in-slot"), std::string::npos);
  a->markWord = 0;
  ExpectConsistent();
}

}  // namespace
