// CDVLView: the window that shows one page of a sketch document and where
// mouse and keyboard input enters the engine. Each mouse event is turned
// into sketch coordinates, the view's page is made the engine's current
// page, a pointer entry is called (CanvasMouseDown, CanvasMouseMove,
// CanvasMouseUp, CanvasDoubleClick) with the modifier byte (3 Shift, 0x10
// Alt, 4 the right button), the previous page is made current again and one
// engine idle step runs. The view owns the mapping between window pixels
// and sketch units (scroll position and scales, 1/1 here), keeps the scroll
// bars in step with the page's extent, paints the page from its DrawPort's
// off-screen image, and prints the page.
//
// The viewport is a SurfaceWidget: drawing "on the window" goes to its front
// image, which the paint event shows.
#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <cstdint>
#include <memory>

#include "core/base/geometry_types.h"
#include "core/services/print_settings.h"
#include "interact/pointer/pointer.h"
#include "platform/draw_port.h"
#include "shell/views/surface_sync.h"
#include "winport/view_registry.h"

class CScribbleDoc;
struct MarkupEditor;
class SketchViewport;
class QAction;
class QPrinter;
class QTimer;
struct Sketch;

// Modifier bits of the pointer entries.
enum PointerModifier : int32_t {
  kModifierShift = 3,
  kModifierRightButton = 4,
  kModifierAlt = 0x10,
};

// Key commands the view sends itself.
enum ViewKeyCommand : int32_t {
  kKeyRight = 3,  // with Shift: the next tool of the Toolbox group
  kKeyUp = 4,
  kKeyDown = 5,
  kKeyBackspace = 6,
  kKeyDelete = 7,
};

inline constexpr int32_t kScrollLine = 8;        // pixels of one scroll line
inline constexpr int32_t kWheelStep = 120;       // wheel units of one key command
inline constexpr int32_t kAlertNothingToPrint = 415;

/* A pixel or sketch value rounded as floor(v + 0.5) and held within +-30000 (not a number: 30000). */
int16_t RoundSketchCoordinate(double v);

/* Fills the views' entries of the document host (shell/documents/document_host.h). */
void InstallViewDocumentHost();

// One scroll bar as the view keeps it: the range includes the page, so the
// highest position is maximum - page (what the Qt bar's maximum is).
struct ScrollInfo {
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t page = 0;
  int32_t position = 0;
};

class CDVLView : public QAbstractScrollArea, public winport::SketchViewHost {
  Q_OBJECT

 public:
  explicit CDVLView(CScribbleDoc* document, QWidget* parent = nullptr);
  ~CDVLView() override;

  // --- Coordinates --------------------------------------------------------------
  /* Client pixels to sketch units: (x + scroll) / scale, rounded and held within +-30000. */
  PointerPoint ClientToSketch(int32_t x, int32_t y) const;
  Rect16 ClientRectToSketch(const DcRect& client) const;
  DcRect SketchRectToClient(const Rect16& sketch) const;
  /* Window pixels per sketch unit, 1/1 (no zoom); attaches the window context first. */
  void UpdateZoomFactor();
  /* The window context's mapping: the text mode at 1/1, else anisotropic by the scales. */
  void SetMappingMode();
  /* Scroll bars from the document's scroll extent, the port's scroll position, the visible rectangle, the origins. */
  virtual void ApplySketchMapping();

  // --- Scrolling ---------------------------------------------------------------------
  /* Moves one bar (0 horizontal, 1 vertical), widening its range when needed; with now the contents follow. */
  void SetScrollPosition(int32_t bar, int32_t position, bool now);
  /* Scrolls the window and its buffers by (dx, dy) pixels and lets the engine fill the strips. */
  void ScrollContents(int32_t dx, int32_t dy);
  /* Scrolls so that the page's stored visible rectangle starts at the window's top left. */
  void ScrollToSketchOrigin(Sketch* page, bool useScroll);
  /* After a document was read: its origin, and the frame sized once to the stored window size. */
  void RestoreFrameSize(int16_t storedWidth, int16_t storedHeight);
  /* Stores the client area in sketch units as the page's visible rectangle when this is the active view. */
  bool SendVisibleRect();
  const ScrollInfo& Scroll(int32_t bar) const { return scroll_[bar]; }

  // --- Painting ----------------------------------------------------------------------
  /* Copies a client rectangle (grown by 1) of the image to the window; with none the whole client. */
  void PaintFromBuffer(const DcRect* clientRect);
  /* Draws pendingRect into the current context (the image, or the window without one). */
  void DrawPendingRect();
  /* The page's invalid rectangle grown by 7 is invalidated and drawn; with paintNow at once. */
  void FlushInvalidRect(bool paintNow);
  /* Invalidates a page rectangle, or the whole view (buffers re-made; with whole the page's views reset). */
  bool InvalidateSketchRect(const Rect16* rect, bool paintNow, bool whole);
  /* One fade frame: the whole window is repainted when the fade changed it. */
  void StepFade();
  bool GetDrawPort(DrawPort** port);
  Sketch* GetViewPage() const;
  const Rect16& PendingRect() const { return pendingRect_; }

  // --- Pointer --------------------------------------------------------------------
  /* The cursor of the hover state (busy, front page and menu rules first). */
  void SetViewCursor();
  /* Hands a move at a client point to the engine (the idle pointer event uses it too). */
  void PointerMove(int32_t x, int32_t y, bool shift);
  /* The left button's release at a client point (also the frame's release when the program is left). */
  void LeftButtonUp(int32_t x, int32_t y, bool shift);
  bool AltDrag() const { return altDrag_; }
  bool ButtonHeld() const { return buttonHeld_; }

  // --- Printing ---------------------------------------------------------------------
  /* File Print: alert 415 on a page with nothing to print, else the print dialog and the pages. */
  void OnFilePrint();
  /* File Print Preview: alert 415 on a page with nothing to print; "Command failed." when no preview can start. */
  void OnFilePrintPreview();
  // Runs the print preview of a view (the frame's, installed when it is made); false when none can start.
  using PreviewRunner = bool (*)(CDVLView* view);
  static PreviewRunner SetPreviewRunner(PreviewRunner runner);
  /* Prints every page of the page's layout on the printer (the routine behind the dialog). */
  bool PrintOnPrinter(QPrinter* printer);
  PrintSettings& Settings() { return printSettings_; }

  /* The initial update: active view, origin, mapping, buffers, every object recomputed. */
  void OnInitialUpdate();
  /* The view became the active one of its window. */
  void OnActivateView();
  CScribbleDoc* Doc() const { return document_; }
  /* The document goes before the view: the view shows nothing from now on. */
  void DetachDocument();
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }

  // winport::SketchViewHost.
  DrawPort* Port() override { return &port_; }
  Sketch* Page() override { return GetViewPage(); }
  void ScrollToOrigin() override { ScrollToSketchOrigin(GetViewPage(), true); }
  void UpdateScrollExtent() override { ApplySketchMapping(); }
  void* Window() override { return static_cast<QWidget*>(this); }
  bool SketchPointAtScreen(int32_t x, int32_t y, Point16* point) override;
  SketchDocument* Document() override;
  bool IsActive() override;
  void Invalidate(const Rect16* rect, bool now) override;

  /* Called by the viewport's paint event before it shows the front image. */
  void OnDraw(const QRect& paintRect);

  // --- Text input (shell/views/view_input_method.cpp) --------------------------------------
  /* The open text editor of the view's page; null when none. */
  MarkupEditor* OpenEditor() const;
  /* Input methods are enabled while an editor is open on the page; the candidate window follows the caret. */
  void SyncInputMethod();
  /* The caret's line of the open editor in the view's coordinates; false without an editor. */
  bool CaretRect(QRect* rect) const;
  /* The input method's pre-edit string (drawn at the caret, never put in the text). */
  const QString& Preedit() const { return preedit_; }
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  friend class SketchViewport;
  void AttachWindowDC();
  void CopyImageToSurface(const DcRect& box, bool same);
  void OwePaint(const QRect& clientRect);
  void SettleOwedPaint();
  bool OwedPaintShown() const;
  void PointerDown(PointerPoint point, int32_t modifier);
  void OnSize();
  void OnScrollAction(int32_t bar, int action);
  void SetBarInfo(int32_t bar, const ScrollInfo& info);
  bool CheckPrintable();
  DcRect ClientRect() const;
  bool IsFrontPage() const;

  CScribbleDoc* document_;
  SketchViewport* surface_;
  std::unique_ptr<DeviceContext> windowDc_;
  DrawPort port_;
  bool initialised_ = false;
  bool mappingApplied_ = false;
  PrintSettings printSettings_{};
  double scaleX_ = 1.0;  // never 0: a conversion before the first zoom read divides by these
  double scaleY_ = 1.0;
  bool altDrag_ = false;
  bool buttonHeld_ = false;
  // The cursor shape SetViewCursor last set on the viewport (a ViewCursor),
  // or -1 once anything else changed the viewport's cursor.
  int32_t shownCursor_ = -1;
  bool settingCursor_ = false;
  bool syncingBars_ = false;   // the bars are being set from ScrollInfo
  bool painting_ = false;      // inside the viewport's paint event
  bool copying_ = false;       // the image is being copied to the surface
  DcRect copied_{};            // what the last copy wrote (device pixels)
  QRect owedPaint_;            // asked for without drawing now, settled after the queued events
  bool paintOwed_ = false;     // the settling is queued
  QTimer* owedTimer_ = nullptr;  // single-shot at 0 ms: the settling
  bool showingNow_ = false;    // a copy of an idle pass's drawing: its damage is repainted at once
  QRect shownNow_;             // what that copy changed
  SurfaceSync sync_;           // where the surface may differ from the image
  Rect16 pendingRect_;
  ScrollInfo scroll_[2];
  QAction* clearAction_ = nullptr;
  QAction* backspaceAction_ = nullptr;
  QString preedit_;
  void DrawPreedit();
};
