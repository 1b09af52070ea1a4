// The engine's line to the platform: the user-interface and platform services
// that the engine calls. The platform installs one table at start-up
// (InstallPlatformUiServices, winport/); tests install RecordingUi
// (tests/support/). The engine never calls an entry itself: it calls the
// wrapper of the same name, declared in the group headers included at the end
// of this file. A wrapper skips a null entry and gives the neutral answer
// (0, false, null; out arguments cleared), as it does while no table is
// installed; the few wrappers whose neutral answer differs say so.
//
// Not in the table: the renderers, which are installed into the kind table's
// draw entries and the locus element table (core/model/renderer_registry.h), and
// the colour values the engine computes itself (core/services/colour_values.h).
//
// Window-side implementations of the entries live in a namespace of their
// own: the wrappers take the global names.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"
#include "core/services/colour_values.h"
#include "core/services/field_record.h"

struct ClipboardContents;
struct DeviceContext;
struct DrawPort;
struct FontId;
struct FontRequest;
struct LayoutDescriptor;
struct MenuItemEntry;
struct PageSwitch;
struct PictureData;
struct PlatformFont;
struct PrintSettings;
struct ProgressRecord;
struct Rect16;
struct Sketch;
struct SketchDocument;
struct SketchObject;
struct TextStyle;

// What ForEachDocument calls for each open document with its current page.
using DocumentVisitor = void (*)(SketchDocument* document, Sketch* currentPage, void* data);

struct UiServices {
  // --- Time and system ------------------------------------------------------
  uint32_t (*GetTickCount)();  // milliseconds, monotonic, wraps at 2^32
  ColorRef (*GetSystemWindowColor)();
  void* (*GetResourceInstance)();
  bool (*IsPrimaryButtonDown)();  // the primary mouse button is down and no release is waiting

  // --- Views and painting ---------------------------------------------------
  void (*RefreshView)(int32_t paintNow);
  bool (*UpdateVisibleRect)(Sketch* page);
  void (*InvalidateAllViews)(int32_t flag);
  void (*StepViewFades)();
  int32_t (*FadeStepsForSpeed)(Sketch* page);
  void (*SetDrawFadeLevel)(int32_t level);
  void (*WaitForTick)(uint32_t deadline);
  void (*ScrollSketchTo)(int16_t x, int16_t y);
  DrawPort* (*GetViewPort)(Sketch* page);
  bool (*GetCurrentViewPort)(DrawPort** port);
  int32_t (*ChooseHighlightColor)(Sketch* page, DrawPort* port);
  void (*UpdateHighlightColor)(int32_t colourIndex);
  void (*FitFramesToSketch)(SketchDocument* document);
  void (*InvalidateCurrentViews)();
  bool (*UpdateDocumentVisibleRect)(SketchDocument* document);
  void* (*GetSketchViewWindow)(Sketch* page);
  void* (*GetMainWindow)();
  void (*DrawTextEditFrame)(const Rect16* frame, const Rect16* update, DrawPort* port, int32_t handleFlag);
  void (*DrawMarquee)(const Rect16* rect, DrawPort* port);
  void (*GetValueDropPoint)(int16_t* x, int16_t* y);
  void (*AnimateMark)(int32_t slot);
  // The engine's accessors of a DrawPort.
  DeviceContext* (*PortCurrentDc)(DrawPort* port);
  DeviceContext* (*PortWindowDc)(DrawPort* port);
  ColorRef (*PortContrastColor)(const DrawPort* port);
  ColorRef (*PortHighlightColor)(const DrawPort* port);
  // Highlight and fade passes of the drawing walk.
  void (*SetupHighlightPen)(DrawPort* port, int32_t category, int32_t begin);
  void (*BeginObjectFade)(DrawPort* port, SketchObject* object);
  void (*BeginGdiCommentGroup)(DrawPort* port, SketchObject* object, const Rect16* bounds);
  void (*EndGdiCommentGroup)(DrawPort* port, SketchObject* object);
  void (*FadeColor)(ColorRef* colour);

  // --- Dialogs, messages, progress and status -------------------------------
  int32_t (*RunModalDialog)(int32_t kind, void* data, FieldChangeCallback onChange, int32_t helpTopic,
                            int32_t flag);
  bool (*RunCalculator)(int32_t helpTopic, int32_t titleItem);
  bool (*RunNewToolDialog)(char* name, int32_t size);
  bool (*ChooseColor)(ColorRef* colour);
  int (*ShowMessageDialog)(const char* caption, const char* text, int32_t code, int32_t buttonStyle,
                           int32_t callerFlag, int32_t noticeFlag);
  bool (*ShowMessageBox)(const char* caption, const char* text, int32_t buttons, int32_t keepIdle);
  void (*AlertBeep)();
  void (*BeginProgress)(int32_t messageItem, int32_t range, int32_t cancelAllowed, ProgressRecord** record);
  bool (*UpdateProgress)(int32_t position, ProgressRecord* record);
  void (*EndProgress)(ProgressRecord* record);
  bool (*PollUserInterrupt)(int32_t flags);
  bool (*IsShiftDown)();
  bool (*PollArrowKeys)(int16_t* dx, int16_t* dy);
  void (*ScheduleStatusLineUpdate)(int32_t now);
  void (*ScheduleExtentUpdate)();

  // --- Bars, menus and resources --------------------------------------------
  void (*UpdateCommandItemUI)(const MenuItemEntry* entry, int32_t textId, int32_t marks, int32_t oldMarks,
                              int32_t stateValue, int32_t changed);
  bool (*InitMenuBuilder)();
  int32_t (*BuildMenuBar)(const void* description, int32_t length);
  int32_t (*AppendPopupMenuItem)(void* menu, int32_t itemType, const char* text, int32_t checked,
                                 int32_t ownerDrawn, int32_t* nextId, int32_t* id);
  int32_t (*AppendPopupSubmenu)(void* menu, void** submenu, const char* title);
  void (*SetColorMenuMark)(const ColorRef* colour);
  bool (*IsToolboxVisible)();
  void (*ShowToolbox)(int32_t hide);
  void (*SyncToolboxVariant)(int32_t group, int32_t item);
  void (*UpdateMotionBarItem)(int32_t index);
  void (*ShowMotionControlBar)(int32_t show);
  void (*TrackMenuBarPopup)(int32_t onBackground, int32_t onObject);
  bool (*IsTextPaletteVisible)();
  bool (*ShowTextPalette)(int32_t show);
  bool (*ShowNotationBar)(int32_t show);
  bool (*IsMotionControlBarVisible)();
  // The Script View (its bar, title, comment, step list and status).
  void* (*GetScriptViewBar)();
  bool (*IsScriptViewVisible)();
  void (*ShowScriptView)(int32_t show);
  void (*SetScriptViewTitle)(const char* text);
  void (*ShowToolInScriptView)(int32_t stepCount, const char* comment);
  char* (*GetScriptViewComment)();
  void (*RefreshScriptViewStatus)();
  void (*RefreshScriptViewList)(int32_t stepCount, int32_t step);
  bool (*CanSaveWithoutPrompt)();
  bool (*InitDisplayMetrics)();
  int32_t (*GetScreenPixelsPerInch)();  // the screen's horizontal logical resolution
  void (*InitPrintSettings)(PrintSettings* settings);
  void (*SetPrintScale)(PrintSettings* settings, DrawPort* port);

  // --- Fonts and text -------------------------------------------------------
  int32_t (*GetFontEntry)(FontId* buffer, int32_t fontNumber);
  int32_t (*FindFontIndex)(int32_t* fontNumber, const FontId* font);
  void (*TextStyleToLogFont)(const TextStyle* style, FontRequest* request);
  int32_t (*FindFontByName)(const char* faceName);
  PlatformFont* (*CreateFontFromSpec)(const TextStyle* style, FontRequest* request);
  PlatformFont* (*CreateSymbolFont)(const TextStyle* style, FontRequest* request);
  bool (*ChooseSymbolFont)();
  void (*MeasureStyledText)(const char* text, int32_t length, const TextStyle* style, int16_t* width,
                            int16_t* height);
  void (*DrawStyledText)(DrawPort* port, const char* text, int32_t length, const TextStyle* style, int16_t x,
                         int16_t y, SketchObject* object);

  // --- Pictures and the clipboard ----------------------------------------------
  bool (*CopyToClipboard)(const ClipboardContents* contents);
  bool (*PutClipboardText)(const char* plain, int32_t plainLength, const char* formatted, int32_t formattedLength);
  void* (*PasteScriptFromClipboard)(int32_t* size, Rect16* extent);
  char* (*GetClipboardText)(int32_t formatted, int32_t* length);
  bool (*PastePictureFromClipboard)(PictureData* data);
  void (*SetPictureData)(SketchObject* picture, PictureData* data);
  void (*FreePictureData)(PictureData* data);
  ResultCode (*WritePictureChunks)(int16_t stream, SketchObject* picture, const LayoutDescriptor* layout);
  ResultCode (*ReadPictureChunk)(int16_t stream, SketchObject* picture, const LayoutDescriptor* layout);

  // --- Links and help ---------------------------------------------------------
  ResultCode (*OpenLinkTarget)(const char* target);
  char* (*GetHelpFolderUrl)();

  // --- Application shell ----------------------------------------------------
  void (*OnPageSwitched)(const PageSwitch* change);
  void (*ResetViewImages)(Sketch* page);
  void (*ForEachDocument)(DocumentVisitor visit, void* data);
  void (*GetDocumentTitle)(SketchDocument* document, char* buffer, int32_t size);
};

/* Installs the table (null for none); returns the previous one. */
const UiServices* InstallUiServices(const UiServices* services);
const UiServices* InstalledUiServices();

// --- Wrappers of the time and system entries --------------------------------

/* Milliseconds from the platform, or from the process's steady clock when none is installed. */
uint32_t GetTickCount();

/* The platform's window colour; white when there is none. */
ColorRef GetSystemWindowColor();

/* The module whose resources the platform loads; null without one. */
void* GetResourceInstance();

/*
** Whether the primary mouse button (the right one when the buttons are
** swapped) is down, answering no when its release is already waiting to be
** handled; false without a platform.
*/
bool IsPrimaryButtonDown();

// The wrappers of the other groups.
#include "core/services/ui_dialogs.h"
#include "core/services/ui_fonts.h"
#include "core/services/ui_links.h"
#include "core/services/ui_menus.h"
#include "core/services/ui_pictures.h"
#include "core/services/ui_shell.h"
#include "core/services/ui_views.h"
