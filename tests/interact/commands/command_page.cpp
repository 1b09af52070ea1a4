/*
 * Builds the page and menu that the command tests run against, and clears shared command state
 * afterwards. The constructor installs the text engine before it makes objects, binds one menu
 * entry to each command row, and ends with nothing selected, the command state flushed and the
 * harness's call record empty. Tests then choose objects through Named and Select, and StateOf
 * flushes again before it copies an entry, so a test sees the state for its latest selection.
 */
#include "tests/interact/commands/command_page.h"

#include <sstream>

#include "core/commands/command_state.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/services/command_refresh.h"
#include "interact/commands/selection_state.h"
#include "kinds/loci/locus_check.h"
#include "text/install_text.h"
#include "text/labels/captions.h"

SketchObject* MakeCaption(int32_t x, int32_t y) {
  CaptionSpec spec = {};
  if (!NewCaptionSpec(&spec, g_prefs.defaultStyles[kTextCaption], x, y)) return nullptr;
  CreationSpec creation{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, 19, 0};
  SketchObject* caption = CreateObject(&creation, &spec, 0, 0, nullptr, true, false, nullptr, false);
  if (caption) RecomputeObject(caption, nullptr, true);
  return caption;
}

namespace {

void DrawNothing(DrawPort*, SketchObject*) {}

}  // namespace

CommandPage::CommandPage() {
  InstallTextEngine();
  // The kinds draw selections once the window side installs their
  // renderers; the transactions select only objects that do.
  for (int32_t kind = 0; kind < kObjectKindCount; ++kind) {
    ObjectKind* k = MutableObjectKind(kind);
    // A renderer already in place stays, and a kind whose ring is 0 keeps its null.
    if (k && !k->drawSelected && k->ring != 0) k->drawSelected = DrawNothing;
  }
  A = h.Point(100, 100);
  B = h.Point(300, 100);
  C = h.Point(200, 250);
  D = h.Point(400, 300);
  AB = h.Build(kCodeSegment, {A, B});
  CD = h.Build(kCodeLine, {C, D});
  circle = h.Build(kCodeCircleByPoint, {C, D});
  length = h.Build(kCodeMeasureLength, {AB});
  caption = MakeCaption(500, 40);
  names = {{"A", A},   {"B", B},           {"C", C},           {"D", D},          {"AB", AB},
           {"CD", CD}, {"circle", circle}, {"length", length}, {"caption", caption}};
  EXPECT_TRUE(ReserveMenuEntries(kCommandRowCount));
  for (int32_t row = 0; row < kCommandRowCount; ++row) {
    MenuItemSpec item{static_cast<uint32_t>(row), nullptr, row};
    entry_[row] = AddMenuEntry(&item, row);
  }
  DeselectAll();
  FlushCommandState();
  h.ui().ClearCalls();
}

CommandPage::~CommandPage() {
  // This body runs before the member h is destroyed, so these calls still have the harness behind
  // them.
  RestartLocusCheckTask(-1, 0);
  FreeMenuEntries();
  ResetMotionBarControls();
  ClearStaleCommandGroups();
}

void CommandPage::Select(const std::vector<SketchObject*>& objects) {
  DeselectAll();
  // The order of the list becomes the order of selection, which several commands read.
  for (SketchObject* o : objects) SelectObject(o);
}

void CommandPage::Select(std::initializer_list<SketchObject*> objects) {
  Select(std::vector<SketchObject*>(objects));
}

std::vector<SketchObject*> CommandPage::Named(const std::string& text) {
  std::vector<SketchObject*> out;
  std::istringstream in(text);
  for (std::string name; in >> name;) {
    auto it = names.find(name);
    // An unknown name fails the test but is left out of the result, so no null reaches the caller.
    EXPECT_NE(it, names.end()) << name;
    if (it != names.end()) out.push_back(it->second);
  }
  return out;
}

RowState CommandPage::StateOf(int32_t row) {
  FlushCommandState();
  RowState s{};
  const MenuItemEntry* e = GetMenuEntry(entry_[row]);
  // A missing entry reads as all zeros, the same as a disabled row.
  if (!e) return s;
  s.enabled = e->state;
  s.text = e->textId;
  s.marks = e->marks;
  s.handler = e->handler;
  s.parameter = e->parameter;
  return s;
}
