// What a document needs of the rooms above it: of its views (shell/views/),
// of its frames, the document manager and the main frame (shell/frames/),
// and of the application (shell/app/).
// The documents include none of their headers. Where a document must tell
// its windows something (it goes, its title or pages changed, it was read
// anew) or ask them something (a view's port, a view's frame, a name no
// other document has), it calls through this table, which each room fills
// with its own group of entries: the views' entries by
// InstallViewDocumentHost and the frames' by shell::InstallFrameDocumentHost,
// both when the main frame is made, and the application's by
// InstallAppDocumentHost when the application object is made.
//
// A document calls an entry through the wrapper of the same name in
// namespace host, so that every call up reads as one:
// host::RebuildPageTabs(document). A wrapper skips a null entry and gives
// the neutral answer (0, false, null), as before the rooms are installed;
// the one whose answer without its room differs says so.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

class CChildFrame;
class CDVLView;
class CScribbleDoc;
class QWidget;
struct DrawPort;
struct SketchDocument;

struct DocumentHost {
  // --- The views (shell/views/) -------------------------------------------------------------
  /* The document goes before the view: the view shows nothing from now on. */
  void (*DetachView)(CDVLView* view);
  /* The view's drawing port; null for no view. */
  DrawPort* (*ViewPort)(CDVLView* view);
  /* The view's window repaints at once. */
  void (*RepaintView)(CDVLView* view);
  /* The whole view is marked for repainting. */
  void (*InvalidateView)(CDVLView* view);
  /* The view applies its sketch mapping again (scroll bars, visible rectangle, origins). */
  void (*ApplyViewMapping)(CDVLView* view);

  // --- The frames, the document manager and the main frame (shell/frames/) ----------------
  /* The child frame holding the view, or null. */
  CChildFrame* (*FrameOfView)(const CDVLView* view);
  /* The frame becomes the active window of the document area. */
  void (*BringFrameToFront)(CChildFrame* frame);
  /* Every frame of the document shows its window title. */
  void (*UpdateFrameTitles)(CScribbleDoc* document);
  /* The page tabs of every frame of the document are made anew from its pages. */
  void (*RebuildPageTabs)(SketchDocument* document);
  /* False when an open document other than except has the name as its path name or title. */
  bool (*IsNameFree)(const std::string& name, const CScribbleDoc* except);
  /* The main frame's menu bar shows the document's menus; the menu builder's result. */
  int32_t (*ShowDocumentMenus)(SketchDocument* document);
  /* The document's windows close and the document manager destroys it. */
  void (*CloseDocument)(CScribbleDoc* document);
  /* The main frame's window, the parent of the file dialogs; null before it is made. */
  QWidget* (*MainWindow)();

  // --- The application (shell/app/) ----------------------------------------------------------
  /* Puts a file first in the recent-file list and the File menu. */
  void (*AddToRecentFiles)(const QString& path);
};

/* The table, for the rooms to fill their entries in at start-up. */
DocumentHost* MutableDocumentHost();

/* Empties every entry. */
void ResetDocumentHost();

namespace document_host_detail {
extern DocumentHost g_host;
}

namespace host {

using document_host_detail::g_host;

/*
** Calls entry Member of the table with the arguments, or gives the neutral
** answer (a value-initialised result) when the entry is null.
*/
template <auto Member, class... Args>
inline auto Call(Args... args) {
  auto entry = g_host.*Member;
  using Result = decltype(entry(args...));
  if (!entry) return Result();
  return entry(args...);
}

// --- The views ----------------------------------------------------------------------------

inline void DetachView(CDVLView* view) { Call<&DocumentHost::DetachView>(view); }
inline DrawPort* ViewPort(CDVLView* view) { return Call<&DocumentHost::ViewPort>(view); }
inline void RepaintView(CDVLView* view) { Call<&DocumentHost::RepaintView>(view); }
inline void InvalidateView(CDVLView* view) { Call<&DocumentHost::InvalidateView>(view); }
inline void ApplyViewMapping(CDVLView* view) { Call<&DocumentHost::ApplyViewMapping>(view); }

// --- The frames, the document manager and the main frame ------------------------------------

inline CChildFrame* FrameOfView(const CDVLView* view) { return Call<&DocumentHost::FrameOfView>(view); }
inline void BringFrameToFront(CChildFrame* frame) { Call<&DocumentHost::BringFrameToFront>(frame); }
inline void UpdateFrameTitles(CScribbleDoc* document) { Call<&DocumentHost::UpdateFrameTitles>(document); }
inline void RebuildPageTabs(SketchDocument* document) { Call<&DocumentHost::RebuildPageTabs>(document); }
/* Without the frames no other document is open: every name is free. */
inline bool IsNameFree(const std::string& name, const CScribbleDoc* except) {
  return g_host.IsNameFree ? g_host.IsNameFree(name, except) : true;
}
inline int32_t ShowDocumentMenus(SketchDocument* document) { return Call<&DocumentHost::ShowDocumentMenus>(document); }
inline void CloseDocument(CScribbleDoc* document) { Call<&DocumentHost::CloseDocument>(document); }
inline QWidget* MainWindow() { return Call<&DocumentHost::MainWindow>(); }

// --- The application --------------------------------------------------------------------------

inline void AddToRecentFiles(const QString& path) { Call<&DocumentHost::AddToRecentFiles>(path); }

}  // namespace host
