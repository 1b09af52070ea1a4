// The page services of Document Options: names, moving, removing and
// copying pages, naming copies after their source, and the link buttons
// whose target page is missing.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base/utf8_text.h"
#include "core/document/page_stream.h"
#include "core/document/sketch_document.h"
#include "core/model/object_kinds.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/ui_services.h"
#include "interact/docoptions/document_options.h"
#include "interact/docoptions/options_session.h"
#include "interact/targets/action_buttons.h"

namespace {

constexpr int32_t kExtensionCharacters = 4;  // a "." within the last four characters starts the extension

/* The page number as the dialog shows an unnamed page. */
std::string PageNumber(int32_t index) { return std::to_string(index + 1); }

/* The link target of an action button that links to a page; null for any other object. */
PageLinkTarget* LinkOf(SketchObject* object) {
  // The kind is tested first because PageLinkOf is meant for action buttons alone; callers can
  // pass each object of a page's chain and skip the nulls.
  return object && object->kind == kKindActionButton ? PageLinkOf(object) : nullptr;
}

/* A title without its extension: a "." among its last four characters and what follows are cut. */
std::string_view WithoutExtension(std::string_view title) {
  size_t characters = 0;
  for (size_t i = title.size(); i > 0;) {
    --i;
    if ((static_cast<unsigned char>(title[i]) & 0xC0) == 0x80) continue;  // inside a character
    // Counts characters from the end, not bytes. In "Plan.gsp" the "." is the fourth from the end,
    // so "Plan" is left; in "Plan.html" it would be the fifth, so the loop ends and the title
    // stays whole.
    if (++characters > kExtensionCharacters) break;
    if (title[i] == '.') return title.substr(0, i);
  }
  return title;
}

/* The number of characters of UTF-8 text. */
size_t Characters(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

// True when the page has a name of its own. A null buffer or a size of zero or less makes it a
// pure query; otherwise the buffer is filled either way, with the name cut at a character boundary
// or with the page number.
bool GetPageName(const SketchDocument* document, int32_t index, char* buffer, int32_t size) {
  const Sketch* page = GetDocumentPage(document, index);
  if (!buffer || size <= 0) return page && page->name;
  if (page && page->name) {
    const std::string_view name(page->name);
    CopyUtf8(buffer, static_cast<size_t>(size), name.substr(0, Utf8PrefixBytes(name, kOptionsNameCharacters)));
    return true;
  }
  CopyUtf8(buffer, static_cast<size_t>(size), PageNumber(index));
  return false;
}

ResultCode SetPageName(SketchDocument* document, int32_t index, const char* text) {
  Sketch* page = GetDocumentPage(document, index);
  if (!page) return kResultOk;
  const std::string_view wanted(text ? text : "");
  // Since the dialog shows unnamed pages by number, that number coming back counts as no name: "3"
  // for the third page leaves it unnamed, while "3" for the second becomes a real name.
  const bool unnamedText = wanted.empty() || wanted == PageNumber(index);
  // Unchanged text returns here, so merely leaving the field does not mark the document changed.
  if (page->name ? wanted == page->name : unnamedText) return kResultOk;
  const ResultCode result = SetSketchName(page, unnamedText ? nullptr : text, kOptionsNameCharacters);
  UpdateDocumentTitle(document);
  RebuildPageTabs(document);
  SetDocumentChanged(document, 1);
  return result;
}

void MovePage(SketchDocument* document, int32_t from, int32_t to) {
  if (!document || from < 0 || to < 0 || from >= document->pageCount || to >= document->pageCount || from == to) {
    return;
  }
  Sketch* page = document->pages[from];
  // The pages between the two places shift by one toward the gap. With A B C D, moving 0 to 2
  // shifts B and C down and gives B C A D; moving 2 to 0 shifts A and B up and gives C A B D.
  if (from < to) {
    std::memmove(&document->pages[from], &document->pages[from + 1], sizeof(Sketch*) * static_cast<size_t>(to - from));
  } else {
    std::memmove(&document->pages[to + 1], &document->pages[to], sizeof(Sketch*) * static_cast<size_t>(from - to));
  }
  document->pages[to] = page;
  SetDocumentChanged(document, 1);
  RebuildPageTabs(document);
  UpdateDocumentTitle(document);
}

bool RemovePageFromDocument(SketchDocument* document, int32_t index) {
  Sketch* page = GetDocumentPage(document, index);
  // A document keeps at least one page, so the last one left is refused.
  if (!page || document->pageCount < 2) return false;
  if (document->currentPage == page) {
    // The current page must be left before it is taken out: the next page is shown, or the
    // previous one when this is the last. If the page is still current afterwards, nothing is
    // removed.
    GoToPage(document, index + 1 < document->pageCount ? index + 1 : index - 1);
    if (document->currentPage == page) return false;
  }
  if (CurrentPage() == page) SetCurrentPage(document->currentPage);
  RemoveDocumentItem(document, index, kDocumentPages, false);
  // A page from the snapshot stays allocated, because its row still points to it: Cancel puts it
  // back, and ApplyDocumentPages disposes it once the removal is confirmed. A page added during
  // the dialog has no row and is freed at once.
  if (!PageInSnapshot(page)) {
    page->document = nullptr;
    DisposeSketch(page);
  }
  RebuildPageTabs(document);
  UpdateDocumentTitle(document);
  return true;
}

ResultCode DuplicatePage(SketchDocument* document, Sketch* source, ProgressRecord* progress) {
  if (!document || !source) return kResultInvalidArgument;
  ScopedCurrentPage current(source);
  // The target page ids are parked in pageIndex before the copy goes through memory and taken back
  // from there in the copy, so its links lead to the same pages as the source's.
  KeepLinkTargets(source, true);
  Sketch* copy = nullptr;
  ResultCode result = CopySketchThroughMemory(source, kStreamDocument, document, progress, &copy);
  if (IsFatalError(result)) return result;
  KeepLinkTargets(copy, false);
  if (MergeError(&result, AttachDocumentItem(document, copy, kDocumentPages))) {
    // The copy could not join the page list, so it is detached and freed here; nobody else holds
    // it.
    copy->document = nullptr;
    DisposeSketch(copy);
    return result;
  }
  copy->document = document;
  SetDocumentChanged(document, 1);
  return result;
}

void NameCopiedPage(SketchDocument* document, SketchDocument* source, int32_t sourceIndex) {
  if (!document || !source || source == document || document->pageCount == 0) return;
  // The copy is taken to be the document's last page, so this has to run right after the page was
  // appended.
  Sketch* page = document->pages[document->pageCount - 1];
  if (page->name) return;
  char title[kOptionsNameBytes] = "";
  GetDocumentTitle(source, title, sizeof title);
  std::string name(WithoutExtension(title));
  // The page number is added only when the source has several pages: the second page of "Plan.gsp"
  // gives "Plan:2". If name and number together would exceed the limit, the number is left out
  // rather than cut.
  if (source->pageCount > 1) {
    const std::string number = ":" + PageNumber(sourceIndex);
    if (Characters(name) + number.size() <= kOptionsNameCharacters) name += number;
  }
  if (name.empty()) return;
  SetSketchName(page, name.c_str(), kOptionsNameCharacters);
}

bool LinkTargetExists(const SketchDocument* document, SketchObject* button) {
  const PageLinkTarget* link = LinkOf(button);
  // The range is checked before the cast to 16 bits; otherwise 65537 would turn into 1 and find
  // the wrong page. Objects without a page link also give false, so callers must test for a link
  // first.
  if (!link || link->pageId < 0 || link->pageId > 0xFFFF) return false;
  Sketch* target = FindPageById(document, static_cast<uint16_t>(link->pageId), nullptr);
  if (!target) return false;
  const int32_t buttonId = ButtonData(button)->secondOption;
  // Zero means the link names just the page; any other value must match the id of an action button
  // on the target page.
  if (buttonId == 0) return true;
  for (SketchObject* o = target->firstObject; o; o = o->orderNext) {
    if (o->kind == kKindActionButton && ActionButtonId(o) == buttonId) return true;
  }
  return false;
}

int32_t CountBrokenLinkButtons(SketchDocument* document, Sketch* page, bool select) {
  if (!document || !page) return 0;
  ScopedCurrentPage current(page);
  if (select) DeselectAll();
  int32_t count = 0;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (!LinkOf(o) || LinkTargetExists(document, o)) continue;
    ++count;
    if (!select) continue;
    // A hidden button is shown before it is selected, so the user can see which links are meant.
    if (o->hidden != kShown) SetObjectHidden(o, kShown, false);
    SelectObject(o);
  }
  return count;
}

// Copies the page id of each link into pageIndex (keep) or back again. DuplicatePage calls it in
// that order, first on the source and then on the copy; a null page is ignored.
void KeepLinkTargets(Sketch* page, bool keep) {
  for (SketchObject* o = page ? page->firstObject : nullptr; o; o = o->orderNext) {
    PageLinkTarget* link = LinkOf(o);
    if (!link) continue;
    if (keep) {
      link->pageIndex = link->pageId;
    } else {
      link->pageId = link->pageIndex;
    }
  }
}
