// CScribbleDoc: one open sketch document as the shell sees it. It owns the
// engine's SketchDocument (which points back to it) and binds the document
// life cycle (new, open, save, save as, close, asking to save) to the
// engine's files: the native format, the handheld variant, the web page
// and the two picture formats. It keeps the flags its views and the main
// frame share, offers the services through which the engine reaches the
// document's views (doc_view_services.cpp), and handles the commands that
// act on the active document (doc_commands.cpp).
//
// Documents are made, listed and destroyed by the document manager
// (shell/frames/doc_template.h); each view of a document sits in a child frame
// (shell/frames/child_frame.h) of the main frame's document area. The
// document reaches its views, its frames, the manager and the application
// through the document host (shell/documents/document_host.h).
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/idle_tasks.h"
#include "core/base/result_code.h"
#include "platform/device_context.h"

struct DrawPort;
struct Sketch;
struct SketchDocument;
class CChildFrame;
class CDVLView;
class CScribbleItem;
struct ServerArchive;
class QWidget;

// What a save writes (chosen in the save dialog, back to native after every save).
enum SaveKind : int32_t {
  kSaveNative = 0,
  kSaveHandheld = 1,
  kSaveWebPage = 2,
  kSaveEnhancedMetafile = 3,
  kSavePlaceableMetafile = 4,
};

// Results of the document's own steps.
inline constexpr ResultCode kResultSameTitleOpen = 6;  // another open document has the path or title
inline constexpr ResultCode kResultWebPageDone = 13;   // the web page holds the whole sketch
inline constexpr ResultCode kResultWebPagePartial = 14;
inline constexpr ResultCode kResultWebPageNoApplet = 15;  // ... and no applet folder beside it
inline constexpr ResultCode kResultWebPagePartialNoApplet = 16;

// The margin of a picture around the sketch, in sketch units.
inline constexpr int16_t kPictureMargin = 10;

class CScribbleDoc {
 public:
  CScribbleDoc();
  ~CScribbleDoc();
  CScribbleDoc(const CScribbleDoc&) = delete;
  CScribbleDoc& operator=(const CScribbleDoc&) = delete;

  // --- Life cycle (scribble_doc.cpp) ---------------------------------------------------
  /* A new engine document with one page, bound to the views; false when memory is short. */
  bool OnNewDocument();
  /*
  ** Reads the file: the reader's code mapped for files of other kinds (38 an
  ** old script, 33 not a document), a copy when another open document has
  ** the path or title (notice 6), 40 without a page; the code or the
  ** reader's notice shown. False on a fatal code (nothing is kept).
  */
  bool OnOpenDocument(const QString& path);
  /* True when the engine reports unsaved changes. */
  bool IsModified() const;
  /*
  ** Builds the menu bar for the document: the engine's menus (the
  ** document's own when it has them), the help entries at the top of the
  ** Help menu and the recent files in the File menu. The builder's result.
  */
  int32_t GetDefaultMenu();
  /* Closes every frame of the document and destroys it through the document manager. */
  void OnCloseDocument();
  /* Whether the frame may close: another frame of the document stays, or the user let it go. */
  bool CanCloseFrame(CChildFrame* frame);

  // --- Saving (scribble_doc_save.cpp) ----------------------------------------------------
  /*
  ** Writes the document to path by its save kind, always through a
  ** temporary file beside path that replaces it only when complete. Native
  ** and handheld saves clear the modified state (the handheld one never,
  ** as the engine decides); web pages and pictures leave it alone. A
  ** failure is shown (code 104 silently) and answers false; path is then as
  ** it was. The save kind is native again afterwards.
  */
  bool OnSaveDocument(const QString& path);
  /*
  ** Save As (replace) or Save Copy As: without a path the save dialog asks
  ** for one (Cancel: false). On success a native save as becomes the
  ** document's path name and file. A failed save never deletes anything.
  */
  bool DoSave(const QString& path, bool replace);
  /* File Save: to the document's own file when it has a writable one, else Save As. */
  bool DoFileSave();
  /* Asks "Save changes to %1?" (Yes, No, Cancel) for a modified document; false for Cancel or a failed save. */
  bool SaveModified();
  /* The name the save question shows: the path of a writable file of its own, the title, or "Untitled". */
  QString SaveQuestionName() const;

  // --- Names -------------------------------------------------------------------------------
  const QString& PathName() const { return pathName_; }
  /* The document's file; the title becomes its file name; addToRecent puts it in the recent-file list. */
  void SetPathName(const QString& path, bool addToRecent);
  const QString& Title() const { return title_; }
  /* The title; the child frames' titles follow. */
  void SetTitle(const QString& title);

  // --- The engine document and the views --------------------------------------------------
  SketchDocument* EngineDocument() const { return engineDocument_; }
  /* A document read from elsewhere (an embedding container's bytes) takes the place of the engine document. */
  void ReplaceEngineDocument(SketchDocument* document);
  /* The page the document's views show (the engine document's current page), or null. */
  Sketch* CurrentPage() const;
  void AddView(CDVLView* view);
  void RemoveView(CDVLView* view);
  const std::vector<CDVLView*>& Views() const { return views_; }
  /* The child frame of a view (the active one when null is passed), or null. */
  CChildFrame* FrameOf(const CDVLView* view) const;

  // --- View services (doc_view_services.cpp) -----------------------------------------------
  /* Activates the document (its page becomes the active page) or deactivates the active one. */
  void Activate(bool on);
  /* Every view invalidates the page's pending rectangle (pageRectOnly) or its whole area. */
  void InvalidateViews(bool pageRectOnly, bool paintNow, bool whole);
  /* Every view repaints its share of the page's pending rectangle; with paintNow it is then emptied. */
  void FlushInvalidRect(bool paintNow);
  /* Every view's off-screen image goes back to the background and its fade ends. */
  void ResetViewImages();
  /* The active view gives the engine its visible rectangle. */
  void SendVisibleRect();
  /* One fade frame in every view; when none still fades the page's views are reset. */
  void StepViewFades();
  /* The active view's drawing port with its window context attached; false (null) without a view. */
  bool GetActiveViewContext(DrawPort** port);
  /* Calls the function with the engine document, its current page and the data. */
  void CallWithSketch(void (*function)(SketchDocument* document, Sketch* page, void* data), void* data);
  /* The active view scrolls to the page's stored origin; the other views are repainted whole. */
  void ScrollActiveView(bool useScrolling);
  /* After reading: every view takes the stored origin and sizes its frame once to the stored size. */
  void RestoreViewsFromSketch();
  /* A different view becomes the active one (an open text editor draws its caret there). */
  void SetActiveView(CDVLView* view);
  /* The recorded active view while it is one of the document's views, else the first, else null. */
  CDVLView* GetActiveView() const;
  /*
  ** The extent rectangle: the page bounds times the first view's scales with
  ** 5 pixels around them, or that view's client rectangle for an empty
  ** page; then every view applies its mapping again.
  */
  void UpdateScrollExtent();
  const DcRect& ExtentRect() const { return extentRect_; }
  /* The extent rectangle for the scales and client rectangle given (what UpdateScrollExtent stores). */
  DcRect ScrollExtent(double scaleX, double scaleY, const DcRect& client) const;
  /* Queues the extent update 500 ms ahead (priority 10) unless it is queued already. */
  void ScheduleExtentUpdate();
  /* Every view (all) or every view not drawing on port's context releases its buffers; true when any did. */
  bool ReleaseViewBuffers(const DrawPort* port, bool all);
  /*
  ** A character typed in a view: a control character goes to the key map,
  ** any other to the engine's character entry and then one idle step.
  ** True when the engine used it.
  */
  bool HandleTypedChar(int32_t character);

  // --- Embedding (scribble_item.cpp) ---------------------------------------------------------
  /*
  ** Storing: the document in the native format, with its current page
  ** current, as the archive's bytes (nothing on a failure). Loading: the
  ** document read from the bytes takes the place of the one it had. False
  ** on a failure, which leaves the document as it was.
  */
  bool Serialize(ServerArchive* archive);
  /* The item through which a holder keeps and draws the document, made the first time it is asked for. */
  CScribbleItem* OnGetEmbeddedItem();
  /* Whether the item is the document's embedded item. */
  bool IsEmbeddedItem(const CScribbleItem* item) const { return item && item == embeddedItem_.get(); }
  /* The holder moved or clipped the item: the first view applies its sketch mapping again. */
  void OnSetItemRects(const QRect& position, const QRect& clip);

  // --- Commands (doc_commands.cpp) ----------------------------------------------------------
  /* Runs a command of the document's own (Toolbox, text styles, fonts, motion); true when it is one. */
  bool OnCommand(int32_t id);
  /* The state a command of the document shows: whether it is enabled and checked; false when it is not one. */
  bool CommandState(int32_t id, bool* enabled, bool* checked) const;
  /* The delay before a held Toolbox button opens its pop-up: 0 at once, else 400 ms. */
  int32_t DropDownDelay(int32_t buttonId) const;
  /*
  ** A held Toolbox button's pop-up at the button's screen rectangle: the
  ** custom tools menu or the family's palette; true when the choice goes on
  ** as a click (with the pop-up counted as shown).
  */
  bool OpenDropDown(int32_t buttonId, const QRect& buttonRect, QWidget* toolbox);
  /* A click of a Toolbox button with a drop-down (after its pop-up, when one was shown). */
  void DropDownClick(int32_t buttonId, bool popupShown);

  // --- Flags the views and the main frame keep on the document ---------------------------
  bool handheld = false;       // opened from or last saved as a handheld file
  int32_t saveKind = kSaveNative;
  bool repaintPending = false;  // the views were invalidated and have not painted in full
  int32_t drawnFrame = 0;      // the page's motion frame counter at the last full paint
  bool pressedInView = false;  // activated by a press inside its view: that press is swallowed
  bool menuJustLeft = false;   // a menu loop just ended (or activation with the button down)
  bool hasWritableFile = false;  // a file of its own that may be written
  bool openedAsCopy = false;
  int32_t extentSize[2] = {0, 0};  // the extent's width and height as last given to a container

 private:
  friend class CDvlDocManager;
  void BindViewsToCurrentPage();
  ResultCode WriteByKind(const QString& path, bool* offerPreview);
  ResultCode WritePicture(const char* tempPath);
  static int32_t ExtentTask(IdleTask* task, int32_t mode);

  SketchDocument* engineDocument_ = nullptr;
  std::unique_ptr<CScribbleItem> embeddedItem_;
  std::vector<CDVLView*> views_;
  CDVLView* activeView_ = nullptr;
  QString pathName_;
  QString title_;
  DcRect extentRect_{10, 10, 20, 20};
  struct ExtentUpdate {
    IdleTask task;  // first: the callback finds the document from it
    uint32_t deadline;
    CScribbleDoc* document;
  } extentUpdate_{};
};

/* The document of an engine document (its owner), or null. */
CScribbleDoc* DocumentOf(const SketchDocument* document);
