/*
 * Answers questions about the open documents by walking the shell's records and collecting the
 * result in captured locals, so nothing is kept between calls. A visitor cannot stop the walk, so
 * each record is seen even after a match. The scrolling functions differ: they change the current
 * page's window rectangle or leave it alone, and then have the views follow it.
 */
#include "winport/document_services.h"

#include <QFileInfo>
#include <QString>
#include <string>

#include "core/base/utf8_text.h"
#include "core/model/sketch.h"
#include "winport/shell_services.h"
#include "winport/view_registry.h"

namespace winport {

void ForEachDocument(void (*visit)(SketchDocument* document, Sketch* currentPage, void* data), void* data) {
  if (!visit) return;
  ForEachShellDocument([&](const ShellDocumentInfo& info) { visit(info.document, info.page, data); });
}

bool IsDocumentNameFree(const char* path) {
  if (!path) return true;
  QString wanted = QString::fromUtf8(path);
  bool free = true;
  ForEachShellDocument([&](const ShellDocumentInfo& info) {
    // A document without a path is compared by its title alone, so an empty wanted name cannot
    // match its missing path.
    bool samePath = info.path && info.path[0] && wanted == QString::fromUtf8(info.path);
    bool sameTitle = info.title && QString::compare(wanted, QString::fromUtf8(info.title), Qt::CaseInsensitive) == 0;
    if (samePath || sameTitle) free = false;
  });
  return free;
}

size_t GetDocumentTitle(const SketchDocument* document, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  Sketch* page = CurrentPage();
  std::string title;
  ForEachShellDocument([&](const ShellDocumentInfo& info) {
    // With a null document the current page decides; if there is none either, nothing matches and
    // the buffer keeps its empty string.
    bool it = document ? info.document == document : page && info.page == page;
    if (it && info.title) title = info.title;
  });
  QString text = QString::fromStdString(title);
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return CopyUtf8(buffer, size, text.toStdString());
}

void ScrollSketchTo(int16_t x, int16_t y) {
  Sketch* page = CurrentPage();
  if (!page) return;
  // The size is taken before the rectangle is replaced, so a window of (10, 20, 110, 220) scrolled
  // to (0, 0) becomes (0, 0, 100, 200).
  int16_t width = static_cast<int16_t>(page->window.right - page->window.left);
  int16_t height = static_cast<int16_t>(page->window.bottom - page->window.top);
  page->window = {x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + height)};
  if (SketchViewHost* view = ActiveViewOfPage(page)) view->ScrollToOrigin();
}

void FitFramesToSketch(SketchDocument* document) {
  if (!document) return;
  ForEachSketchView(document, [](SketchViewHost* view) { view->ScrollToOrigin(); });
}

bool CanSaveWithoutPrompt() {
  Sketch* page = CurrentPage();
  if (!page) return false;
  bool writable = false;
  ForEachShellDocument([&](const ShellDocumentInfo& info) {
    // A document never saved has no path and leaves the answer false.
    if (info.page != page || !info.path || !*info.path) return;
    QFileInfo file(QString::fromUtf8(info.path));
    writable = file.exists() && file.isFile() && file.isWritable();
  });
  return writable;
}

}  // namespace winport
