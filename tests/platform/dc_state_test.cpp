// The object table's handles and the raster context's saved states, driven
// by random sequences and compared with a plain model of the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "platform/dc_objects.h"
#include "platform/raster_dc.h"

namespace {

// What a handle should name: its type and, for a pen or a brush, its values.
struct Named {
  // Deletion in the model only resets this to kDcObjectNone; the values below stay behind but are
  // no longer compared.
  int32_t type = kDcObjectNone;
  DcLogPen pen{};
  DcLogBrush brush{};
  int32_t fontHeight = 0;
};

// Height is the one attribute that varies between the fonts made here, so comparing heights is
// enough to tell them apart.
DcLogFont FontOfHeight(int32_t height) {
  DcLogFont lf{};
  lf.height = height;
  lf.weight = 400;
  lf.pitchAndFamily = kPitchVariable | kFamilySwiss;
  return lf;
}

/* Checks every handle issued so far against what the model says it names. */
void ExpectHandlesMatch(DeviceContext* dc, const std::map<DcObject, Named>& issued, int step) {
  for (const auto& [handle, named] : issued) {
    ASSERT_EQ(dc->GetObjectType(handle), named.type) << "step " << step << " handle " << handle;
    DcLogPen pen;
    DcLogBrush brush;
    DcLogFont font;
    // Each getter must succeed for its own type and fail for every other, deleted handles
    // included. The three structures start uninitialised and are read below only where the
    // matching getter has just returned true.
    ASSERT_EQ(dc->GetLogPen(handle, &pen), named.type == kDcObjectPen) << step;
    ASSERT_EQ(dc->GetLogBrush(handle, &brush), named.type == kDcObjectBrush) << step;
    ASSERT_EQ(dc->GetLogFont(handle, &font), named.type == kDcObjectFont) << step;
    if (named.type == kDcObjectPen) {
      EXPECT_EQ(pen.style, named.pen.style);
      EXPECT_EQ(pen.width, named.pen.width);
      EXPECT_EQ(pen.color, named.pen.color);
    } else if (named.type == kDcObjectBrush) {
      EXPECT_EQ(brush.style, named.brush.style);
      EXPECT_EQ(brush.color, named.brush.color);
      EXPECT_EQ(brush.hatch, named.brush.hatch);
    } else if (named.type == kDcObjectFont) {
      EXPECT_EQ(font.height, named.fontHeight);
    }
  }
}

// Each step changes the table and the model together, then compares the live count; all handles
// are compared every 25 steps and once more at the end.
TEST(DcObjectTable, RandomCreationsAndDeletionsKeepHandlesCountsAndValues) {
  std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
  // Taken after the context exists, so anything the context itself holds is part of the baseline
  // and only the test's own objects are counted against it.
  const int32_t live0 = LiveDrawObjects();
  std::mt19937 rng(2770);
  std::map<DcObject, Named> issued;  // every handle made, deleted ones as kDcObjectNone
  std::vector<DcObject> live;
  // Gives 0 to n - 1 and needs n above zero; the deletion branch meets this because an empty live
  // list always leads to a creation.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 1500; ++step) {
    // 0 to 3 create, 4 to 8 delete a live object and 9 tries deletions that must change nothing.
    // Deletions outnumber creations, so the live list stays short while stale handles pile up in
    // the model.
    int op = pick(10);
    if (op < 4 || live.empty()) {
      // A creation of a random kind, now and then under a planned failure.
      bool fail = pick(20) == 0;
      // Both failures are planned because the kind of object is picked only afterwards.
      ScopedDcFaults faults({.failBitmaps = fail ? 1 : 0, .failObjects = fail ? 1 : 0});
      Named named;
      DcObject made = 0;
      switch (pick(4)) {
        case 0: {
          // Styles run from -1 to 8 and widths from -2 to 4, so both stray outside the accepted
          // values on purpose.
          int32_t style = pick(10) - 1, width = pick(7) - 2;
          DcColor colour = static_cast<DcColor>(rng());
          made = dc->CreatePen(style, width, colour);
          named.type = kDcObjectPen;
          // The expected pen is the corrected one: an unknown style becomes solid, a negative
          // width becomes 0 and the colour keeps its low 24 bits. Style -1, width -2 and colour
          // 0xAB123456 should read back as solid, 0 and 0x123456.
          named.pen = {style < kPenSolid || style > kPenInsideFrame ? kPenSolid : style, std::max(width, 0),
                       colour & 0xFFFFFF};
          break;
        }
        case 1: {
          DcColor colour = static_cast<DcColor>(rng());
          if (pick(2)) {
            made = dc->CreateSolidBrush(colour);
            named.brush = {kBrushSolid, colour & 0xFFFFFF, 0};
          } else {
            // Ranges from -1 to 6; a value outside the known hatches is expected to read back as
            // the diagonal cross.
            int32_t hatch = pick(8) - 1;
            made = dc->CreateHatchBrush(hatch, colour);
            named.brush = {kBrushHatched, colour & 0xFFFFFF,
                           hatch < kHatchHorizontal || hatch > kHatchDiagonalCross ? kHatchDiagonalCross : hatch};
          }
          named.type = kDcObjectBrush;
          break;
        }
        case 2:
          named.fontHeight = -8 - pick(3);
          made = dc->CreateFontIndirect(FontOfHeight(named.fontHeight));
          named.type = kDcObjectFont;
          break;
        default:
          made = dc->CreateCompatibleBitmap(1 + pick(3), 1 + pick(3));
          named.type = kDcObjectBitmap;
          break;
      }
      if (fail) {
        // Nothing enters the model here, so the count check at the end of the step also proves
        // that a failed creation left no object behind.
        ASSERT_EQ(made, 0u) << step;
      } else {
        ASSERT_NE(made, 0u) << step;
        // Deleted handles stay in the map, so this also forbids giving an old handle's number to a
        // new object.
        ASSERT_FALSE(issued.contains(made)) << "a handle named two objects, step " << step;
        issued[made] = named;
        live.push_back(made);
      }
    } else if (op < 9) {
      // Deleting a live object.
      size_t i = static_cast<size_t>(pick(static_cast<int>(live.size())));
      ASSERT_TRUE(dc->DeleteObject(live[i])) << step;
      // The entry is kept rather than erased so that later passes go on checking the stale handle.
      // It must be marked before the erase below, which shifts what live[i] refers to.
      issued[live[i]].type = kDcObjectNone;
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      // Deleting a stale handle, or a stock object, changes nothing.
      auto stale = std::find_if(issued.begin(), issued.end(), [](const auto& e) { return e.second.type == kDcObjectNone; });
      if (stale != issued.end()) {
        ASSERT_FALSE(dc->DeleteObject(stale->first)) << step;
      }
      // Deleting a stock object reports success, yet the live count must not move and the object
      // must still answer to its type after the loop.
      ASSERT_TRUE(dc->DeleteObject(dc->GetStockObject(pick(2) ? kStockNullBrush : kStockSystemFont)));
    }
    ASSERT_EQ(LiveDrawObjects(), live0 + static_cast<int32_t>(live.size())) << step;
    if (step % 25 == 0) ExpectHandlesMatch(dc.get(), issued, step);
  }
  ExpectHandlesMatch(dc.get(), issued, -1);
  EXPECT_EQ(dc->GetObjectType(dc->GetStockObject(kStockNullBrush)), kDcObjectBrush);
  EXPECT_EQ(dc->GetObjectType(dc->GetStockObject(kStockSystemFont)), kDcObjectFont);
  for (DcObject o : live) EXPECT_TRUE(dc->DeleteObject(o));
  EXPECT_EQ(LiveDrawObjects(), live0);
}

// The parts of a context's state the model follows.
struct ModelState {
  DcObject pen, brush, font;
  int32_t rop2;
  DcColor textColor;
  // Kept apart from the handle: a restore could bring back the right handle while text still used
  // another font, and only the metrics would show it.
  int32_t fontHeight;  // of the selected font, from its metrics
};

// The vector of saved states mirrors the context's stack, with level k at index k - 1. After every
// step the whole visible state is compared, whether or not the step was meant to change it.
TEST(DcStateStack, RandomSavesRestoresAndSelectionsMatchAStack) {
  std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
  std::mt19937 rng(2771);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<DcObject> pens = {dc->CreatePen(kPenSolid, 0, DcRgb(255, 0, 0)), dc->CreatePen(kPenDot, 0, 0),
                                dc->GetStockObject(kStockNullPen)};
  std::vector<DcObject> brushes = {dc->CreateSolidBrush(DcRgb(0, 0, 255)), dc->GetStockObject(kStockNullBrush)};
  std::vector<DcObject> fonts = {dc->CreateFontIndirect(FontOfHeight(-9)), dc->CreateFontIndirect(FontOfHeight(-21)),
                                 dc->GetStockObject(kStockSystemFont)};
  auto heightNow = [&] {
    DcTextMetrics tm;
    EXPECT_TRUE(dc->GetTextMetrics(&tm));
    return tm.height;
  };
  // The real height depends on the face, so it is measured once per font instead of being derived
  // from the requested one. Reselecting the old font leaves the context in its starting state.
  std::map<DcObject, int32_t> heightOf;
  for (DcObject f : fonts) {
    DcObject old = dc->SelectObject(f);
    heightOf[f] = heightNow();
    dc->SelectObject(old);
  }
  // Equal heights would make the metrics check below unable to tell these two fonts apart.
  ASSERT_NE(heightOf[fonts[0]], heightOf[fonts[1]]);
  // The starting state is read from the context, so the test assumes no particular defaults.
  ModelState now{dc->GetCurrentObject(kDcObjectPen), dc->GetCurrentObject(kDcObjectBrush),
                 dc->GetCurrentObject(kDcObjectFont), dc->GetRop2(), dc->GetTextColor(), heightNow()};
  std::vector<ModelState> saved;
  for (int step = 0; step < 3000; ++step) {
    switch (pick(7)) {
      case 0:
        now.pen = pens[static_cast<size_t>(pick(3))];
        dc->SelectObject(now.pen);
        break;
      case 1:
        now.brush = brushes[static_cast<size_t>(pick(2))];
        dc->SelectObject(now.brush);
        break;
      case 2:
        now.font = fonts[static_cast<size_t>(pick(3))];
        now.fontHeight = heightOf[now.font];
        dc->SelectObject(now.font);
        break;
      case 3:
        now.rop2 = kRop2Black + pick(16);
        // Masked to 24 bits so that the value set is exactly the value expected back.
        now.textColor = static_cast<DcColor>(rng()) & 0xFFFFFF;
        dc->SetRop2(now.rop2);
        dc->SetTextColor(now.textColor);
        break;
      case 4:
      case 5: {
        // Depth is capped at six, which keeps levels from -4 to 4 a mix of valid and invalid ones.
        // SaveDc returns the new depth, counted from 1.
        if (saved.size() < 6) {
          saved.push_back(now);
          ASSERT_EQ(dc->SaveDc(), static_cast<int32_t>(saved.size())) << step;
        }
        break;
      }
      default: {
        int32_t depth = static_cast<int32_t>(saved.size());
        int32_t level = pick(9) - 4;  // -4 .. 4: relative, absolute, and out of range
        // A negative level counts back from the newest state. At depth 3, -1 gives target 3 and -3
        // gives 1, while -4 gives 0 and is refused; level 0 is refused at any depth, and level 4
        // is beyond the stack.
        int32_t target = level < 0 ? depth + 1 + level : level;
        bool valid = target >= 1 && target <= depth;
        // After a refused restore the model stays as it is, so the checks below the switch prove
        // that the context did not change either.
        ASSERT_EQ(dc->RestoreDc(level), valid) << step << " level " << level;
        if (valid) {
          now = saved[static_cast<size_t>(target - 1)];
          // Restoring removes the target state and all those above it: level 2 at depth 5 leaves
          // one saved state.
          saved.resize(static_cast<size_t>(target - 1));
        }
        break;
      }
    }
    ASSERT_EQ(dc->GetCurrentObject(kDcObjectPen), now.pen) << step;
    ASSERT_EQ(dc->GetCurrentObject(kDcObjectBrush), now.brush) << step;
    ASSERT_EQ(dc->GetCurrentObject(kDcObjectFont), now.font) << step;
    ASSERT_EQ(dc->GetRop2(), now.rop2) << step;
    ASSERT_EQ(dc->GetTextColor(), now.textColor) << step;
    ASSERT_EQ(heightNow(), now.fontHeight) << step;
  }
  // Returning to level 1 empties the stack, and the stock selections then replace the test's own
  // objects, so neither a saved nor the current state uses them when they are deleted.
  if (!saved.empty()) dc->RestoreDc(1);
  dc->SelectObject(dc->GetStockObject(kStockBlackPen));
  dc->SelectObject(dc->GetStockObject(kStockWhiteBrush));
  dc->SelectObject(dc->GetStockObject(kStockSystemFont));
  for (DcObject o : {pens[0], pens[1], brushes[0], fonts[0], fonts[1]}) EXPECT_TRUE(dc->DeleteObject(o));
}

TEST(DcStateStack, ARestoredFontDrawsAfterItsDeletionAndIsFreedWhenNoStateHoldsIt) {
  std::unique_ptr<DeviceContext> dc = CreateMemoryDc();
  DcObject big = dc->CreateFontIndirect(FontOfHeight(-77));
  // A weak pointer watches the font's data without keeping it alive, so its expiry shows that the
  // last owner has let go.
  std::weak_ptr<const FontData> bigData = dc_objects::Font(big);
  dc->SelectObject(big);
  DcSize before;
  dc->GetTextExtentPoint("Wide", &before);
  // Confirms that the large font is really in use; otherwise the equal sizes after the restore
  // would prove little.
  ASSERT_GE(before.cy, 77);
  // Saved with the font, deleted while another is selected, restored: it draws as before.
  dc->SaveDc();
  dc->SelectObject(dc->GetStockObject(kStockSystemFont));
  EXPECT_TRUE(dc->DeleteObject(big));
  // The handle is dead from here on, although the saved state still needs the font's data. After
  // the restore the context reports this same handle as its current font.
  EXPECT_EQ(dc->GetObjectType(big), kDcObjectNone);
  ASSERT_TRUE(dc->RestoreDc(-1));
  EXPECT_EQ(dc->GetCurrentObject(kDcObjectFont), big);
  DcSize after;
  dc->GetTextExtentPoint("Wide", &after);
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(after.cy, before.cy);
  // Saved and restored again, then another font selected: no state holds the
  // deleted font now, and once the recent fonts have moved on its data goes.
  dc->SaveDc();
  dc->RestoreDc(-1);
  dc->SelectObject(dc->GetStockObject(kStockDefaultGuiFont));
  // Makes twenty fonts of distinct heights, -30 to -49, to push the large one out of the recently
  // used fonts, which would otherwise still own its data.
  for (int32_t h = -30; h > -30 - 20; --h) dc_objects::MakeFontData(FontOfHeight(h));
  EXPECT_TRUE(bigData.expired());
}

}  // namespace
