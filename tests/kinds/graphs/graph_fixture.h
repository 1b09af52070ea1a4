// A fixture for the Graph commands and the objects they build: the kinds on
// a real page in pixels and degrees with a 400 x 300 view at the origin
// whose visible area is known, objects selected when made (every kind draws
// a selection), dialogs of kind 7 played by the test, undo and redo, and
// the page's objects counted by construction.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/model/marks.h"
#include "core/model/selection.h"
#include "core/model/undo_records.h"
#include "core/prefs/prefs.h"
#include "core/undo/undo.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "tests/kinds/value_object_fixture.h"
#include "tests/support/undo_inspect.h"
#include "tests/support/undo_steps.h"

class GraphTest : public ValueObjectTest {
 public:
  // The dialog the test plays: it gets the field block and the change callback and answers OK (1) or Cancel (0).
  static inline std::function<int32_t(int32_t kind, void* data, FieldChangeCallback)> dialog;
  static inline int32_t dialogKind = -1, dialogTopic = -1;

 protected:
  GraphTest() {
    ui_.Services().RunModalDialog = [](int32_t kind, void* data, FieldChangeCallback onChange, int32_t topic,
                                       int32_t) -> int32_t {
      dialogKind = kind;
      dialogTopic = topic;
      return dialog ? dialog(kind, data, onChange) : 0;
    };
    ui_.SetStandingAnswer("UpdateVisibleRect", 1);
    for (int32_t k = 0; k < kObjectKindCount; ++k) MutableObjectKind(k)->drawSelected = DrawNothing;
    page()->window = {0, 0, 400, 300};
    g_prefs.document.distanceUnit = page()->prefs.distanceUnit = kUnitPixels;
    g_prefs.document.angleUnit = page()->prefs.angleUnit = kAngleDegrees;
    SetCurrentPageUnits({kUnitPixels, kAngleDegrees});
  }
  ~GraphTest() override {
    dialog = nullptr;
    dialogKind = dialogTopic = -1;
  }

  static void DrawNothing(DrawPort*, SketchObject*) {}

  /* The objects of the page with the construction code. */
  std::vector<SketchObject*> OfCode(int32_t code) {
    std::vector<SketchObject*> found;
    for (SketchObject* o : OrderOf(page())) {
      if (o->constructionCode == code) found.push_back(o);
    }
    return found;
  }
  SketchObject* Marked() {
    const MarkSlot& slot = page()->marks.slot[kSlotCoordinateSystem];
    return slot.state == kMarkStateSet ? slot.object : nullptr;
  }
  static const CoordSystemKindData& SystemData(const SketchObject* s) { return *KindData<CoordSystemKindData>(s); }

  static ResultCode Undo() { return UndoCommand(0); }
  static ResultCode Redo() { return UndoCommand(1); }
  int32_t Steps() { return UndoDepth(page()); }

  /* The last done step's action code (string list 8) and type word. */
  std::pair<int32_t, int32_t> LastStep() {
    const UndoRecord* r = PageLastDone(page());
    return r ? std::pair<int32_t, int32_t>{r->storedCode & 0x7FFF, r->typeWord} : std::pair<int32_t, int32_t>{-1, -1};
  }

  /*
  ** Runs the step, then checks that Undo gives back the page as it was and
  ** Redo the page as the step left it.
  */
  void ExpectUndoneAndRedone(const std::function<void()>& step) {
    const auto before = SnapshotPage();
    const int32_t depth = Steps();
    step();
    ASSERT_EQ(Steps(), depth + 1) << "the step is one undo step";
    const auto after = SnapshotPage();
    ASSERT_EQ(Undo(), kResultOk);
    EXPECT_EQ(Difference(SnapshotPage(), before), "") << "Undo gives back the page";
    ASSERT_EQ(Redo(), kResultOk);
    EXPECT_EQ(Difference(SnapshotPage(), after), "") << "Redo gives back the step";
  }

  /* Where two snapshots differ: the objects, and the first byte that differs in each; empty when equal. */
  static std::string Difference(const std::map<ObjectHandle, std::string>& a,
                                const std::map<ObjectHandle, std::string>& b) {
    std::string out;
    for (const auto& [handle, bytes] : a) {
      auto it = b.find(handle);
      if (it == b.end()) {
        out += "object " + std::to_string(handle) + " only after; ";
        continue;
      }
      if (it->second == bytes) continue;
      size_t i = 0;
      while (i < bytes.size() && i < it->second.size() && bytes[i] == it->second[i]) ++i;
      out += "object " + std::to_string(handle) + " differs at byte " + std::to_string(i) + " of " +
             std::to_string(bytes.size()) + "/" + std::to_string(it->second.size()) + "; ";
    }
    for (const auto& entry : b) {
      if (!a.count(entry.first)) out += "object " + std::to_string(entry.first) + " only before; ";
    }
    return out;
  }
};
