#include "winport/ui_services_qt.h"

#include "core/screen_rects.h"
#include "core/ui_services.h"
#include "platform/draw_port.h"
#include "platform/message_box.h"
#include "platform/raster_dc.h"
#include "platform/ticks.h"
#include "winport/color_model.h"
#include "winport/display_setup.h"
#include "winport/mark_animation.h"
#include "winport/render_framework.h"
#include "winport/view_painting.h"
#include "winport/view_registry.h"

namespace {

int MessageDialog(const char* caption, const char* text, int32_t /*code*/, int32_t buttonStyle,
                  int32_t /*callerFlag*/, int32_t /*noticeFlag*/) {
  return PlatformMessageBox(caption, text, buttonStyle) ? 1 : 0;
}

// --- Time and system ---------------------------------------------------------

// The window colour is fixed to white: a desktop theme must not change the
// default page background and the colours derived from it.
ColorRef SystemWindowColor() { return kWhite; }

// --- Views and painting ------------------------------------------------------

void RefreshViewEntry(int32_t paintNow) { winport::RefreshView(paintNow); }

void DrawTextEditFrameEntry(const Rect16* frame, const Rect16* /*update*/, DrawPort* port, int32_t handle) {
  if (frame && port) winport::DrawTextEditFrame(*frame, port, handle != 0);
}

DeviceContext* PortCurrentDc(DrawPort* port) { return port ? port->currentDc : nullptr; }
DeviceContext* PortWindowDc(DrawPort* port) { return port ? port->windowDc : nullptr; }
ColorRef PortContrastColor(const DrawPort* port) { return port ? port->contrastColor : kBlack; }
ColorRef PortHighlightColor(const DrawPort* port) { return port ? port->highlightColor : kBlack; }

void SetupHighlightPenEntry(DrawPort* port, int32_t category, int32_t begin) {
  if (port) winport::SetupHighlightPen(port, category, begin != 0);
}

void BeginObjectFadeEntry(DrawPort* port, SketchObject* object) {
  if (port) winport::BeginObjectFade(port, object);
}

void BeginGdiCommentGroupEntry(DrawPort* port, SketchObject* /*object*/, const Rect16* bounds) {
  if (port && bounds) winport::BeginGdiCommentGroup(port, *bounds);
}

void EndGdiCommentGroupEntry(DrawPort* port, SketchObject* /*object*/) {
  if (port) winport::EndGdiCommentGroup(port);
}

int32_t ScreenPixelsPerInch() { return ScreenDpi(); }

const UiServices kPlatformServices = {
    .GetTickCount = PlatformTickCount,
    .GetSystemWindowColor = SystemWindowColor,
    .RefreshView = RefreshViewEntry,
    .UpdateVisibleRect = winport::UpdateVisibleRect,
    .InvalidateAllViews = winport::InvalidateAllViews,
    .StepViewFades = winport::StepViewFades,
    .FadeStepsForSpeed = winport::FadeStepsForSpeed,
    .GetViewPort = winport::GetViewPort,
    .GetCurrentViewPort = winport::GetCurrentViewPort,
    .ChooseHighlightColor = winport::ChooseHighlightColor,
    .UpdateHighlightColor = winport::UpdateHighlightColor,
    .DrawTextEditFrame = DrawTextEditFrameEntry,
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
    .ShowMessageDialog = MessageDialog,
    .SetColorMenuMark = winport::SetColorMenuMark,
    .InitDisplayMetrics = winport::InitDisplayMetrics,
    .GetScreenPixelsPerInch = ScreenPixelsPerInch,
};

}  // namespace

void InstallPlatformUiServices() { InstallUiServices(&kPlatformServices); }
