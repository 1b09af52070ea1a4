// CChildFrame: the window of one document view inside the main frame's
// document area. Its client is the sketch view, whose horizontal scroll
// bar row carries the page tabs (shell/frames/page_tabs.h). The first document
// window opens maximised with "-md"; the title is the document's title
// with the page part; the window's size is recorded in the engine document
// (in sketch units) so that documents remember it; switching windows with
// Ctrl+F6 waits while a view holds the mouse.
#pragma once

#include <QMdiSubWindow>
#include <cstdint>

#include "shell/views/view_frame.h"

class CDVLView;
class CDvlSplitter;
class CScribbleDoc;
class QMdiArea;

class CChildFrame : public QMdiSubWindow, public ViewFrame {
  Q_OBJECT

 public:
  explicit CChildFrame(CScribbleDoc* document, QWidget* parent = nullptr);
  ~CChildFrame() override;

  CDVLView* View() const { return view_; }
  CDvlSplitter* Splitter() const { return splitter_; }
  CScribbleDoc* Document() const { return document_; }

  /* The view's first update, then the frame shown (ActivateFrame). */
  void InitialUpdateFrame();
  /* Shows the frame maximised when it is the main frame's first document window and "-md" was given, else normally. */
  void ActivateFrame();
  /* Makes the frame the active window of the document area. */
  void BringToFront();
  /* The title: the document's title and the page part. */
  void OnUpdateFrameTitle();
  /* The frame became active: the document's page is the active page, its title is updated, its size recorded. */
  void OnMDIActivate();
  /*
  ** The size of the view's page area in sketch units, stored in the engine
  ** document: (client - scroll bar) / scale, a scale that is not positive
  ** counting as 1, held within 16 bits.
  */
  void RecordWindowSize();
  /* One side of the recorded size: pixels / scale, a scale that is not positive counting as 1, held within 16 bits. */
  static int16_t StoredSide(int pixels, double scale);

  // ViewFrame: whether the frame took its size from a document read (once only).
  bool SizeRestored() const override { return sizeRestored_ != 0; }
  void MarkSizeRestored() override { sizeRestored_ = 1; }

  /* Closes the frame without asking: at once, or once its own close event has finished. */
  void Dispose();

  /*
  ** The next (or previous) window of the document area becomes active;
  ** refused (false) while a sketch view holds the mouse.
  */
  static bool CycleWindows(QMdiArea* area, bool previous);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  /* Shown (also when the main window is shown around it): the size it has on screen is recorded. */
  void showEvent(QShowEvent* event) override;

 private:
  void OnCreateClient();

  CScribbleDoc* document_;
  CDVLView* view_ = nullptr;
  CDvlSplitter* splitter_ = nullptr;
  int32_t sizeRestored_ = 0;
  bool closing_ = false;
};
