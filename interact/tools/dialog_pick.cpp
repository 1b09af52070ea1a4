#include "interact/tools/dialog_pick.h"

#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "interact/pointer/pointer.h"
#include "text/labels/label_placement.h"

namespace {

// The one picking run of the program.
struct DialogPick {
  DialogPickAccept accept;
  DialogPickCallback picked;
  DialogPickCallback refused;  // may be null
  void* userData;
  SketchObject* hover;         // acceptable, highlighted
  Sketch* hoverPage;           // the page the hover was found on
  bool hoverSetByPick;         // the highlight flag was set by the hover
  SketchObject* refusedObject; // under the pointer, not acceptable
};

// The properties highlight.
struct PickHighlight {
  SketchObject* object;
  Sketch* page;
  int32_t hiddenBefore;
  bool labelShown;  // the highlight showed the label
  bool flagSet;     // the highlight set the flag
};

DialogPick g_pick = {};
PickHighlight g_highlight = {};

void SetFlag(SketchObject* o, bool on) {
  if (on) {
    o->drawFlags |= kDrawPicked;
  } else {
    o->drawFlags &= static_cast<uint8_t>(~kDrawPicked);
  }
}

/* The hover object loses its highlight (always, or only when the hover set it), is invalidated and forgotten. */
void DropHover(bool always) {
  SketchObject* o = g_pick.hover;
  if (!o) return;
  ScopedCurrentPage page(g_pick.hoverPage);
  if (always || g_pick.hoverSetByPick) SetFlag(o, false);
  InvalidateObject(o);
  g_pick.hover = nullptr;
  g_pick.hoverPage = nullptr;
  g_pick.hoverSetByPick = false;
}

/* The highlighted object gets back its label, its hidden state and its flag. */
void RestoreHighlighted() {
  SketchObject* o = g_highlight.object;
  if (!o) return;
  ScopedCurrentPage page(g_highlight.page);
  if (g_highlight.labelShown) SetLabelShown(o, false, nullptr, true);
  ChangeObjectHidden(o, g_highlight.hiddenBefore, false);
  if (g_highlight.flagSet) SetFlag(o, false);
  InvalidateObject(o);
  g_highlight = {};
}

/* Whether the object's kind can show a label at all. */
bool KindShowsLabels(const SketchObject* o) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  return kind && kind->labelFollowsGeometry;
}

}  // namespace

int BeginDialogPick(DialogPickAccept accept, DialogPickCallback picked, DialogPickCallback refused,
                    void* userData) {
  ClearDialogPickHover();
  g_pick = {};
  g_pick.accept = accept;
  g_pick.picked = picked;
  g_pick.refused = refused;
  g_pick.userData = userData;
  return accept ? accept(nullptr, userData) : 0;
}

bool DialogPickHover(PointerPoint point) {
  if (!g_pick.accept) return false;
  uint8_t hit = 0;
  SketchObject* found = HitTestObjects(point, nullptr, 1, &hit);
  if (found && (hit & (kHitLabel | kHitAxisNumbers))) found = nullptr;
  g_pick.refusedObject = nullptr;
  if (found && !g_pick.accept(found, g_pick.userData)) {
    g_pick.refusedObject = found;
    found = nullptr;
  }
  if (!found) {
    if (!g_pick.hover) return false;
    g_pick.accept(nullptr, g_pick.userData);
  }
  if (found != g_pick.hover) {
    DropHover(false);
    if (found) {
      g_pick.hover = found;
      g_pick.hoverPage = CurrentPage();
      g_pick.hoverSetByPick = !(found->drawFlags & kDrawPicked);
      SetFlag(found, true);
      InvalidateObject(found);
    }
  }
  return g_pick.hover != nullptr;
}

bool DialogPickClick(PointerPoint point, void** result) {
  if (result) *result = nullptr;
  if (!g_pick.accept) return false;
  void* ignored = nullptr;
  void** out = result ? result : &ignored;
  if (DialogPickHover(point)) {
    if (g_pick.picked) g_pick.picked(g_pick.hover, g_pick.userData, out);
    return true;
  }
  if (!g_pick.refused) return false;
  g_pick.refused(g_pick.refusedObject, g_pick.userData, out);
  return true;
}

void ClearDialogPickHover() {
  if (!g_pick.hover) return;
  DropHover(true);
  if (g_pick.accept) g_pick.accept(nullptr, g_pick.userData);
}

void EndDialogPick() {
  ClearDialogPickHover();
  g_pick = {};  // no callback can reach the dialog's data once it is gone
}

SketchObject* SetPickHighlight(SketchObject* object) {
  SketchObject* previous = g_highlight.object;
  if (object == previous) return previous;
  RestoreHighlighted();
  if (!object) return previous;
  g_highlight.object = object;
  g_highlight.page = CurrentPage();
  g_highlight.hiddenBefore = object->hidden;
  if (object->label.origin >= kLabelAskedShown && !object->label.shown && KindShowsLabels(object)) {
    SetLabelShown(object, true, nullptr, true);
    g_highlight.labelShown = object->label.shown != 0;
  }
  ChangeObjectHidden(object, kShown, false);
  g_highlight.flagSet = !(object->drawFlags & kDrawPicked);
  SetFlag(object, true);
  InvalidateObject(object);
  return previous;
}

void DialogPickObjectLeaves(SketchObject* object) {
  if (!object) return;
  if (object == g_highlight.object) RestoreHighlighted();
  if (object == g_pick.hover) {
    if (g_pick.hoverSetByPick) SetFlag(object, false);
    g_pick.hover = nullptr;
    g_pick.hoverPage = nullptr;
  }
  if (object == g_pick.refusedObject) g_pick.refusedObject = nullptr;
}

void ForgetDialogPickObject(SketchObject* object) {
  if (!object) return;
  if (object == g_highlight.object) g_highlight = {};
  if (object == g_pick.hover) {
    g_pick.hover = nullptr;
    g_pick.hoverPage = nullptr;
  }
  if (object == g_pick.refusedObject) g_pick.refusedObject = nullptr;
}
