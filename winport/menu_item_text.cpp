/*
 * Produces the wording of a menu item from a list string and the state of the front page.
 * CommandItemText takes the pattern and picks by kind what fills it: ReadSelection walks the
 * selection into TypeCount tallies, and NameOf turns a tally into a type name. Undo and redo texts
 * bypass the selection. No selection data is kept between calls, so each text reflects the
 * selection at that moment.
 */
#include "winport/menu_item_text.h"

#include <algorithm>
#include <string_view>

#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/commands/command_states.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/undo/undo.h"
#include "text/labels/templates.h"

namespace winport {

namespace {

constexpr int kMenuTextList = 1;
constexpr int32_t kPolygonTypeBase = 44;
constexpr size_t kMenuTextBytes = 254;  // type count + 44 names the polygon of count vertices

// A common type and how many objects share it; type -1 for none.
struct TypeCount {
  int32_t type = -1;
  int32_t count = 0;
  void Add(int32_t t) {
    // The first type is taken as it is, because type still holds -1 then; later ones widen it to a
    // shared ancestor.
    type = count == 0 ? t : CommonAncestorType(type, t);
    ++count;
  }
};

// An empty tally gives an empty string, so its placeholder has no name to show.
std::string NameOf(const TypeCount& c) {
  if (c.type < 0) return {};
  char name[256];
  size_t n = TypeName(c.type, c.count > 1, 0, name, sizeof name);
  return std::string(name, n);
}

// The type names the texts fill in, from the front page's selection list
// (newest first).
struct SelectionNames {
  TypeCount all, parentsOfFirst, others;
  int32_t lastPointType = -1;
};

SelectionNames ReadSelection() {
  SelectionNames s;
  Sketch* page = FrontPage();
  if (!page) return s;
  ScopedCurrentPage current(page);
  SketchObject* first = page->selectionHead;
  SketchObject* lastPoint = nullptr;
  for (SketchObject* o = first; o && !IsNotLinked(o); o = o->selectionLink) {
    s.all.Add(o->type);
    if (TypeIsA(o->type, 4)) lastPoint = o;
  }
  // A second pass is needed because lastPoint is settled only once the whole list is walked: it
  // ends as the point nearest the tail.
  for (SketchObject* o = first; o && !IsNotLinked(o); o = o->selectionLink) {
    if (o != lastPoint) s.others.Add(o->type);
  }
  if (lastPoint) s.lastPointType = lastPoint->type;
  if (first && !IsNotLinked(first)) {
    uint32_t parents = ListCount(first->parents);
    for (uint32_t i = 0; i < parents; ++i) {
      if (SketchObject* p = ObjectAt(first->parents, static_cast<uint16_t>(i))) s.parentsOfFirst.Add(p->type);
    }
  }
  return s;
}

}  // namespace

std::string CommandItemText(int32_t textId, int32_t kind) {
  char buffer[256];
  if (kind == kTextUndoRedo) {
    // UndoMenuText fills in the template the buffer holds.
    CopyUtf8(buffer, sizeof buffer, ListString(kMenuTextList, textId));
    size_t n = UndoMenuText(buffer, sizeof buffer, textId);
    return std::string(buffer, n);
  }
  std::string_view pattern = ListString(kMenuTextList, textId);
  std::string a, b;
  switch (kind) {
    case kTextSelectionType:
    case kTextSelectionChecked:
    case kTextSelectionType3:
      a = NameOf(ReadSelection().all);
      break;
    case kTextSplitType: {
      SelectionNames s = ReadSelection();
      a = NameOf(s.all);
      b = NameOf(s.parentsOfFirst);
      break;
    }
    case kTextMergeType: {
      SelectionNames s = ReadSelection();
      // A count of 1 keeps the name singular; without a point, type -1 makes it empty.
      a = NameOf({s.lastPointType, s.lastPointType >= 0 ? 1 : 0});
      b = NameOf(s.others);
      break;
    }
    case kTextPolygonType: {
      int32_t count = ReadSelection().all.count;
      // Three selected objects give 3 + 44 = 47, the triangle; the 1 keeps the name singular
      // however many are selected.
      a = NameOf({count + kPolygonTypeBase, 1});
      break;
    }
    default:
      // Other kinds show the pattern unexpanded.
      return std::string(pattern.substr(0, Utf8FitLength(pattern, kMenuTextBytes)));
  }
  const MessageArgument arguments[] = {{kArgumentText, a.c_str(), 0, 0}, {kArgumentText, b.c_str(), 0, 0}};
  // The limit is 255, one more than the 254 text bytes and within the 256-byte buffer.
  size_t n = ExpandMessageTemplate(pattern, buffer, arguments, std::min(sizeof buffer, size_t{kMenuTextBytes} + 1));
  return std::string(buffer, n);
}

}  // namespace winport
