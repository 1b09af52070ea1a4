// CScribbleDoc: a document of the program as the shell sees it. Least form
// until the document class and its record come: one new page and the flags
// the views and the main frame keep on the document; no file is read or
// written yet, so the page belongs to no engine document record.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/device_context.h"

struct Sketch;
class CDVLView;

class CScribbleDoc {
 public:
  CScribbleDoc();
  ~CScribbleDoc();
  CScribbleDoc(const CScribbleDoc&) = delete;
  CScribbleDoc& operator=(const CScribbleDoc&) = delete;

  /* Makes the document's one page; false when memory is short. Titles count "未命名 1", "未命名 2", ... */
  bool OnNewDocument();

  /* The page the document's view shows; null before OnNewDocument. */
  Sketch* CurrentPage() const { return page_; }
  const QString& Title() const { return title_; }

  CDVLView* ActiveView() const { return activeView_; }
  void SetActiveView(CDVLView* view) { activeView_ = view; }

  /*
  ** The scroll extent in pixels: the page's extent times the scales with
  ** 5 pixels around it, or the client rectangle when the page is empty.
  */
  DcRect ScrollExtent(double scaleX, double scaleY, const DcRect& client) const;

  // Flags of the document the view and the frame keep.
  bool pressedInView = false;  // activated by a press inside its view: that press is swallowed
  bool menuJustLeft = false;   // a menu loop just ended (or activation with the button down)
  bool repaintPending = false;
  int32_t drawnFrame = 0;      // the page's motion frame counter at the last full paint

 private:
  Sketch* page_ = nullptr;
  CDVLView* activeView_ = nullptr;
  QString title_;
};
