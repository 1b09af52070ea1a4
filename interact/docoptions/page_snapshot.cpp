// The page snapshot of Document Options and its commit: the pages gone
// disposed after the user agreed, or the document put back as it was.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/utf8_text.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "interact/docoptions/document_options.h"
#include "interact/docoptions/options_session.h"

DocumentOptionsSession g_options;

namespace {

/* The page's index in the document; -1 when it is not there. */
int32_t IndexOf(const SketchDocument* document, const Sketch* page) {
  for (int32_t i = 0; i < document->pageCount; ++i) {
    if (document->pages[i] == page) return i;
  }
  return -1;
}

/* Whether any page of the snapshot is no longer in the document (or the document has none). */
bool PagesGone(const SketchDocument* document, const PageSnapshot* s) {
  if (document->pageCount == 0) return true;
  for (int32_t i = 0; i < s->pageCount; ++i) {
    if (IndexOf(document, s->rows[i].page) < 0) return true;
  }
  return false;
}

/* Whether a page still there has more broken link buttons than it had. */
bool LinksBroken(SketchDocument* document, const PageSnapshot* s) {
  for (int32_t i = 0; i < s->pageCount; ++i) {
    Sketch* page = s->rows[i].page;
    if (IndexOf(document, page) >= 0 && CountBrokenLinkButtons(document, page, false) > s->rows[i].brokenLinks) {
      return true;
    }
  }
  return false;
}

/* Frees a page taken out of its document. */
void Dispose(Sketch* page) {
  page->document = nullptr;
  DisposeSketch(page);
}

/*
** Puts the document back as the snapshot has it. The page array keeps at
** least the snapshot's count (pages are only added to it beyond that), so
** the snapshot's pages always fit.
*/
void RestorePages(SketchDocument* document, const PageSnapshot* s) {
  Sketch* wanted = s->currentPage >= 0 ? s->rows[s->currentPage].page : nullptr;
  if (document->currentPage != wanted) document->currentPage = nullptr;
  for (int32_t i = document->pageCount - 1; i >= 0; --i) {
    Sketch* page = document->pages[i];
    if (PageInSnapshot(page)) continue;
    if (page == g_currentSketch.frontPage) {
      SetCurrentPage(nullptr);
      ActivateCurrentPage();
    }
    if (page == CurrentPage()) SetCurrentPage(nullptr);
    std::memmove(&document->pages[i], &document->pages[i + 1],
                 sizeof(Sketch*) * static_cast<size_t>(document->pageCount - i - 1));
    --document->pageCount;
    Dispose(page);
  }
  if (ReserveDocumentList(document, kDocumentPages, s->pageCount - document->pageCount) == kResultOk) {
    for (int32_t i = 0; i < s->pageCount; ++i) {
      Sketch* page = s->rows[i].page;
      document->pages[i] = page;
      page->document = document;
      SetSketchName(page, s->rows[i].name[0] ? s->rows[i].name : nullptr);
    }
    document->pageCount = s->pageCount;
  }
  SetDocumentChanged(document, s->changed);
  document->showPageTabs = s->showPageTabs;
  if (s->currentPage >= 0) {
    GoToPage(document, s->currentPage);
    SetCurrentPage(document->currentPage);
  }
  RebuildPageTabs(document);
  UpdateDocumentTitle(document);
}

}  // namespace

bool PageInSnapshot(const Sketch* page) {
  const PageSnapshot* s = g_options.pages;
  for (int32_t i = 0; s && i < s->pageCount; ++i) {
    if (s->rows[i].page == page) return true;
  }
  return false;
}

bool SnapshotDocumentPages(SketchDocument* document) {
  const int32_t count = document->pageCount;
  const size_t bytes = offsetof(PageSnapshot, rows) + sizeof(PageSnapshotRow) * static_cast<size_t>(count > 0 ? count : 1);
  auto* s = static_cast<PageSnapshot*>(EngineAlloc(bytes, kAllocZeroFill));
  if (!s) return false;
  s->pageCount = count;
  s->currentPage = GetCurrentPageIndex(document);
  s->changed = document->changed;
  s->showPageTabs = document->showPageTabs;
  for (int32_t i = 0; i < count; ++i) {
    PageSnapshotRow& row = s->rows[i];
    row.page = document->pages[i];
    row.brokenLinks = CountBrokenLinkButtons(document, row.page, false);
    if (row.page->name) {
      const std::string_view name(row.page->name);
      CopyUtf8(row.name, sizeof row.name, name.substr(0, Utf8PrefixBytes(name, kOptionsNameCharacters)));
    }
  }
  EngineFree(g_options.pages);
  g_options.pages = s;
  return true;
}

void ApplyDocumentPages(bool ok) {
  SketchDocument* document = g_options.document;
  PageSnapshot* s = g_options.pages;
  if (!document || !s) return;
  bool keep = ok;
  if (keep && PagesGone(document, s)) keep = AskEngineQuestion(kQuestionPagesRemoved, false, 0);
  if (keep && LinksBroken(document, s)) keep = AskEngineQuestion(kQuestionBrokenLinks, false, 0);
  if (keep) {
    for (int32_t i = 0; i < s->pageCount; ++i) {
      if (IndexOf(document, s->rows[i].page) < 0) Dispose(s->rows[i].page);
    }
  } else {
    RestorePages(document, s);
  }
  EngineFree(s);
  g_options.pages = nullptr;
}
