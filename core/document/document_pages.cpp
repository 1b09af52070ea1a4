// Switching a document's current page, the link buttons that name pages,
// and the menu bar a document asks for.
#include <cstdint>

#include "core/commands/menu_description.h"
#include "core/document/sketch_document.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_tick.h"
#include "core/services/ui_services.h"

namespace {

// Whether the menu bar shows a document's own menus.
bool g_barShowsOwnMenus = false;

/* The page's object of the action button with the id, or null. */
SketchObject* FindButton(Sketch* page, int32_t buttonId) {
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (layers::ActionButtonId(o) == buttonId) return o;
  }
  return nullptr;
}

}  // namespace

ResultCode GoToPage(SketchDocument* document, int32_t index) {
  int32_t current = GetCurrentPageIndex(document);
  if (!document || index == current) return kResultOk;
  Sketch* previous = CurrentPage();
  if (Sketch* old = document->currentPage) {
    SetCurrentPage(old);
    UpdateVisibleRect(old);
    StopSketchTick(old);
    SetCurrentPage(previous);
  }
  Sketch* page = GetDocumentPage(document, index);
  document->currentPage = page;
  SetCurrentPage(page);
  if (!g_currentSketch.frontDocument || g_currentSketch.frontDocument == document) ActivateCurrentPage();
  PageSwitch change = {document, current, page ? index : -1};
  OnPageSwitched(&change);
  SetCurrentPage(previous);
  return kResultOk;
}

ResultCode GoToPageAndPressButton(int32_t pageIndex, int32_t buttonId) {
  SketchDocument* document = g_currentSketch.document;
  Sketch* page = GetDocumentPage(document, pageIndex);
  if (!page) return kResultMissingLinkedPage;
  ResultCode result = GoToPage(document, pageIndex);
  if (buttonId == 0) return result;
  ScopedCurrentPage current(page);
  SketchObject* button = FindButton(page, buttonId);
  if (!button) return kResultMissingLinkedButton;
  layers::PressActionButton(button);
  return result;
}

namespace {

/* Converts one link button's page target (see FixPageLinks); other objects are left alone. */
void FixPageLink(SketchDocument* document, SketchObject* o, int32_t direction) {
  PageLinkTarget* link = o->kind == kKindActionButton ? layers::PageLinkOf(o) : nullptr;
  if (!link) return;
  if (direction == kLinksIndexesFromIds) {
    int32_t index = -1;
    bool found = link->pageId >= 0 && link->pageId <= 0xFFFF &&
                 FindPageById(document, static_cast<uint16_t>(link->pageId), &index);
    link->pageIndex = found ? index : link->pageId;
  } else {
    Sketch* target = GetDocumentPage(document, link->pageIndex);
    link->pageId = target ? target->pageId : link->pageIndex;
  }
}

}  // namespace

/*
** Every object of the order lies in the drawing ring of its category, and
** the action buttons' kind has a ring of its own choosing, so only that
** ring is walked: a page of many thousands of points and lines has few
** objects there, and a save or an open no longer reads every object for
** its kind. Each button's conversion stands alone, so the ring's order
** gives the same result as the construction order. Were the kind's ring
** chosen per object, the whole order is walked.
*/
void FixPageLinks(SketchDocument* document, Sketch* page, int32_t direction) {
  if (!document || !page) return;
  const ObjectKind* kind = GetObjectKind(kKindActionButton);
  if (!kind || kind->ring < 0 || kind->ring >= kCategoryRingCount) {
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) FixPageLink(document, o, direction);
    return;
  }
  SketchObject* last = page->categoryRings[kind->ring];
  if (!last) return;
  SketchObject* o = last;
  do {
    o = o->ringNext;
    FixPageLink(document, o, direction);
  } while (o != last);
}

int32_t BuildDocumentMenus(SketchDocument* document, bool force) {
  const MenuBlock* own = document && document->menuBlockCount > 0 && document->menuBlocks[0].bytes
                             ? &document->menuBlocks[0]
                             : nullptr;
  if (!force && !own && !g_barShowsOwnMenus) return kResultOk;
  if (own) {
    int32_t result = BuildMenuBar(own->bytes, own->length);
    if (result <= 2) {
      g_barShowsOwnMenus = true;
      return result;
    }
  }
  g_barShowsOwnMenus = false;
  std::span<const uint8_t> builtIn = BuiltInMenuDescription();
  return BuildMenuBar(builtIn.data(), static_cast<int32_t>(builtIn.size()));
}
