/*
 * Connects the engine's table of UI services to their window-side implementations. Most slots
 * point straight at a winport function; the small adapters here stand where the engine's signature
 * differs, turning int flags into bools, pointers into references, or dropping arguments that are
 * not used. The adapters that take a port check it for null before using it. Nothing here keeps
 * state of its own: the table is constant, and InstallPlatformUiServices hands over its address
 * and then installs the file commands. The one adapter with a loop is the frame wait, which lets
 * window events run while a command is in progress.
 */
#include "winport/ui_services_qt.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "core/base/screen_rects.h"
#include "core/services/ui_services.h"
#include "platform/draw_port.h"
#include "platform/message_box.h"
#include "platform/raster_dc.h"
#include "platform/ticks.h"
#include "winport/clipboard_qt.h"
#include "winport/color_chooser.h"
#include "winport/color_model.h"
#include "winport/display_setup.h"
#include "winport/file_commands.h"
#include "winport/font_table.h"
#include "winport/font_table_qt.h"
#include "winport/idle_update.h"
#include "winport/input_polling.h"
#include "winport/link_opening.h"
#include "winport/mark_animation.h"
#include "winport/menu_builder_qt.h"
#include "winport/picture_clipboard.h"
#include "winport/picture_data.h"
#include "winport/render_framework.h"
#include "winport/script_view_services.h"
#include "winport/shell_services.h"
#include "winport/styled_text.h"
#include "winport/text_services.h"
#include "winport/toolbox_bar.h"
#include "winport/ui_dialogs_qt.h"
#include "winport/value_drop_point.h"
#include "winport/view_painting.h"
#include "winport/view_registry.h"

namespace {

// --- Bars, menus and resources -------------------------------------------------

// The bars are the main frame's (winport/shell_services.h). The Toolbox and
// the motion controller bar take a hide flag; the palettes a show flag and
// answer their previous visibility.
bool IsToolboxVisibleEntry() { return winport::IsShellBarVisible(winport::kBarToolbox); }
// The flag is turned round here: hide 0 passes true to ShowShellBar and hide 1 passes false. The
// bar's answer is dropped, as this service returns nothing.
void ShowToolboxEntry(int32_t hide) { winport::ShowShellBar(winport::kBarToolbox, hide == 0); }
bool IsTextPaletteVisibleEntry() { return winport::IsShellBarVisible(winport::kBarTextPalette); }
// ShowShellBar's answer is passed on, so a caller can keep it and use it to put the palette back
// as it was.
bool ShowTextPaletteEntry(int32_t show) { return winport::ShowShellBar(winport::kBarTextPalette, show != 0); }
bool ShowNotationBarEntry(int32_t show) { return winport::ShowShellBar(winport::kBarNotation, show != 0); }
bool IsMotionControlBarVisibleEntry() { return winport::IsShellBarVisible(winport::kBarMotionController); }
void ShowMotionControlBarEntry(int32_t show) { winport::ShowShellBar(winport::kBarMotionController, show != 0); }

// --- Time and system ---------------------------------------------------------

// The window colour is fixed to white: a desktop theme must not change the
// default page background and the colours derived from it.
ColorRef SystemWindowColor() { return kWhite; }

// --- Views and painting ------------------------------------------------------

void RefreshViewEntry(int32_t paintNow) { winport::RefreshView(paintNow); }

// Both pointers are tested because the frame is passed on by reference. The update rectangle is
// ignored, so the frame is not limited to it here, and handle counts only as zero or nonzero.
void DrawTextEditFrameEntry(const Rect16* frame, const Rect16* /*update*/, DrawPort* port, int32_t handle) {
  if (frame && port) winport::DrawTextEditFrame(*frame, port, handle != 0);
}

// A null rectangle or port draws nothing, and the caller is not told.
void DrawMarqueeEntry(const Rect16* rect, DrawPort* port) {
  if (rect && port) winport::DrawMarquee(*rect, port);
}

// A null port gives a null context, so a caller has to test the result before drawing with it.
DeviceContext* PortCurrentDc(DrawPort* port) { return port ? port->currentDc : nullptr; }
DeviceContext* PortWindowDc(DrawPort* port) { return port ? port->windowDc : nullptr; }
// Without a port the colour is black, a real colour: a caller cannot tell from the answer that the
// port was missing. The highlight colour below works the same way.
ColorRef PortContrastColor(const DrawPort* port) { return port ? port->contrastColor : kBlack; }
ColorRef PortHighlightColor(const DrawPort* port) { return port ? port->highlightColor : kBlack; }

// A nonzero begin is passed on as true and 0 as false, so one service covers both ends of the
// pen's use; the category goes through unchanged.
void SetupHighlightPenEntry(DrawPort* port, int32_t category, int32_t begin) {
  if (port) winport::SetupHighlightPen(port, category, begin != 0);
}

// Only the port is tested; a null object is handed on as it is.
void BeginObjectFadeEntry(DrawPort* port, SketchObject* object) {
  if (port) winport::BeginObjectFade(port, object);
}

// The object is not used: the group is described by its bounds alone, which are passed by
// reference and so must not be null.
void BeginGdiCommentGroupEntry(DrawPort* port, SketchObject* /*object*/, const Rect16* bounds) {
  if (port && bounds) winport::BeginGdiCommentGroup(port, *bounds);
}

void EndGdiCommentGroupEntry(DrawPort* port, SketchObject* /*object*/) {
  if (port) winport::EndGdiCommentGroup(port);
}

// Asked anew on each call; no value is cached here.
int32_t ScreenPixelsPerInch() { return ScreenDpi(); }

/*
** A frame wait inside a command (a fade, a slide): the window's paint and
** timer events go on, the user's input waits until the command is done.
*/
void WaitForTickEntry(uint32_t deadline) {
  // Each round handles pending events, then sleeps briefly. Paint and timer handlers can therefore
  // run in the middle of the calling command, which must have its data in a consistent state
  // before it waits.
  for (;;) {
    // The signed difference keeps working when the 32-bit tick count wraps: with the deadline at 5
    // and the clock at 4294967291, the result is 10. It also means that a deadline more than about
    // 24 days ahead counts as already past.
    int32_t left = static_cast<int32_t>(deadline - PlatformTickCount());
    if (left <= 0) return;
    // The time limit caps a busy event queue at 5 ms a round, or at what is left if that is less,
    // so that a stream of events does not hold up the check of the deadline.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, std::min(left, 5));
    // processEvents returns at once when nothing is pending, so without this sleep the loop would
    // keep a processor core busy. With 1 ms left it sleeps 1 ms, otherwise 2.
    QThread::msleep(static_cast<unsigned long>(std::min(left, 2)));
  }
}

// The slots are filled by name, and C++ requires designated initializers to follow the order in
// which UiServices declares its members. A member left out raises no error: it takes its default,
// which for a plain function pointer is null. A new service therefore needs its entry here, at the
// matching place. A function whose signature does not fit its slot fails to compile and needs an
// adapter like those above.
const UiServices kPlatformServices = {
    .GetTickCount = PlatformTickCount,
    .GetSystemWindowColor = SystemWindowColor,
    .RefreshView = RefreshViewEntry,
    .UpdateVisibleRect = winport::UpdateVisibleRect,
    .InvalidateAllViews = winport::InvalidateAllViews,
    .StepViewFades = winport::StepViewFades,
    .FadeStepsForSpeed = winport::FadeStepsForSpeed,
    .SetDrawFadeLevel = winport::SetDrawFadeLevel,
    .WaitForTick = WaitForTickEntry,
    .ScrollSketchTo = winport::ScrollSketchTo,
    .GetViewPort = winport::GetViewPort,
    .GetCurrentViewPort = winport::GetCurrentViewPort,
    .ChooseHighlightColor = winport::ChooseHighlightColor,
    .UpdateHighlightColor = winport::UpdateHighlightColor,
    .FitFramesToSketch = winport::FitFramesToSketch,
    .InvalidateCurrentViews = winport::InvalidateCurrentViews,
    .UpdateDocumentVisibleRect = winport::UpdateDocumentVisibleRect,
    .GetSketchViewWindow = winport::GetSketchViewWindow,
    .GetMainWindow = winport::ShellMainWindow,
    .DrawTextEditFrame = DrawTextEditFrameEntry,
    .DrawMarquee = DrawMarqueeEntry,
    .GetValueDropPoint = winport::GetValueDropPoint,
    .AnimateMark = winport::AnimateMark,
    .PortCurrentDc = PortCurrentDc,
    .PortWindowDc = PortWindowDc,
    .PortContrastColor = PortContrastColor,
    .PortHighlightColor = PortHighlightColor,
    .SetupHighlightPen = SetupHighlightPenEntry,
    .BeginObjectFade = BeginObjectFadeEntry,
    .BeginGdiCommentGroup = BeginGdiCommentGroupEntry,
    .EndGdiCommentGroup = EndGdiCommentGroupEntry,
    .FadeColor = winport::FadeColor,
    .RunModalDialog = winport::RunModalDialog,
    .RunCalculator = winport::RunCalculator,
    .RunNewToolDialog = winport::RunNewToolDialog,
    .ChooseColor = winport::ChooseColorDialog,
    .ShowMessageDialog = winport::ShowMessageDialog,
    .ShowMessageBox = winport::ShowMessageBox,
    .AlertBeep = winport::AlertBeep,
    .PollUserInterrupt = winport::PollUserInterrupt,
    .IsShiftDown = winport::IsShiftDown,
    .PollArrowKeys = winport::PollArrowKeys,
    .ScheduleStatusLineUpdate = winport::ScheduleStatusLineUpdate,
    .ScheduleExtentUpdate = winport::ScheduleExtentUpdate,
    .UpdateCommandItemUI = winport::UpdateCommandItemUI,
    .InitMenuBuilder = winport::InitMenuBuilder,
    .BuildMenuBar = winport::BuildMenuBar,
    .AppendPopupMenuItem = winport::AppendPopupMenuItem,
    .AppendPopupSubmenu = winport::AppendPopupSubmenu,
    .SetColorMenuMark = winport::SetColorMenuMark,
    .IsToolboxVisible = IsToolboxVisibleEntry,
    .ShowToolbox = ShowToolboxEntry,
    .SyncToolboxVariant = winport::SyncToolboxVariant,
    .ShowMotionControlBar = ShowMotionControlBarEntry,
    .TrackMenuBarPopup = [](int32_t background, int32_t object) {
      // The lambda captures nothing, so it converts to the plain function pointer the slot holds;
      // it is there only to turn the two int flags into bools.
      winport::TrackMenuBarPopup(background != 0, object != 0);
    },
    .IsTextPaletteVisible = IsTextPaletteVisibleEntry,
    .ShowTextPalette = ShowTextPaletteEntry,
    .ShowNotationBar = ShowNotationBarEntry,
    .IsMotionControlBarVisible = IsMotionControlBarVisibleEntry,
    .GetScriptViewBar = winport::GetScriptViewBar,
    .IsScriptViewVisible = winport::IsScriptViewVisible,
    .ShowScriptView = winport::ShowScriptView,
    .SetScriptViewTitle = winport::SetScriptViewTitle,
    .ShowToolInScriptView = winport::ShowToolInScriptView,
    .GetScriptViewComment = winport::GetScriptViewComment,
    .RefreshScriptViewStatus = winport::RefreshScriptViewStatus,
    .RefreshScriptViewList = winport::RefreshScriptViewList,
    .CanSaveWithoutPrompt = winport::CanSaveWithoutPrompt,
    .InitDisplayMetrics = winport::InitDisplayMetrics,
    .GetScreenPixelsPerInch = ScreenPixelsPerInch,
    .GetFontEntry = winport::GetFontEntry,
    .FindFontIndex = winport::FindFontIndex,
    .TextStyleToLogFont = winport::TextStyleToLogFont,
    .FindFontByName = winport::FindFontByName,
    .CreateFontFromSpec = winport::CreateFontFromSpec,
    .CreateSymbolFont = winport::CreateSymbolFont,
    .ChooseSymbolFont = winport::ChooseSymbolFont,
    .MeasureStyledText = winport::MeasureStyledText,
    .DrawStyledText = winport::DrawStyledText,
    .CopyToClipboard = winport::CopyToClipboard,
    .PutClipboardText = winport::PutClipboardText,
    .PasteScriptFromClipboard = winport::PasteScriptFromClipboard,
    .GetClipboardText = winport::GetClipboardText,
    .PastePictureFromClipboard = winport::PastePictureFromClipboard,
    .SetPictureData = winport::SetPictureData,
    .FreePictureData = winport::FreePictureData,
    .WritePictureChunks = winport::WritePictureChunks,
    .ReadPictureChunk = winport::ReadPictureChunk,
    .OpenLinkTarget = winport::OpenLinkTarget,
    .GetHelpFolderUrl = winport::GetHelpFolderUrl,
    .OnPageSwitched = winport::OnPageSwitched,
    .ResetViewImages = winport::ResetViewImages,
    .ForEachDocument = winport::ForEachShellDocument,
    .GetDocumentTitle = winport::GetDocumentTitle,
};

}  // namespace

// The only way into this file from outside, as everything above has internal linkage.
void InstallPlatformUiServices() {
  // The table has static storage, so its address stays valid for as long as the program runs.
  InstallUiServices(&kPlatformServices);
  winport::InstallFileCommands();
}
