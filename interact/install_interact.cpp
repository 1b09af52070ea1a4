#include "interact/install_interact.h"

#include "core/commands/selection_summary.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "interact/buttons/buttons.h"
#include "interact/commands/applet_button_source.h"
#include "interact/commands/engine_commands.h"
#include "interact/docoptions/document_options.h"
#include "interact/commands/old_button_payload.h"
#include "interact/editing/edit_commands.h"
#include "interact/editing/editing_support.h"
#include "interact/editing/split_merge.h"
#include "interact/motion/controller_types.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "interact/properties/property_pages.h"
#include "interact/preferences/preferences.h"
#include "interact/targets/action_buttons.h"
#include "interact/toolbox/tool_entries.h"
#include "interact/toolbox/toolbox.h"
#include "interact/toolfolder/tool_folder.h"
#include "interact/tools/construction.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/dialog_pick.h"
#include "interact/tools/stored_construction.h"
#include "kinds/params/parameters.h"
#include "interact/tools/tool_list.h"
#include "text/labels/auto_labels.h"
#include "text/sketch/caption_edit.h"

namespace {

/*
** An object leaves its page for an undo record, or is deleted: the picking
** run and the properties highlight let it go, then the tool use hears of it.
*/
bool ObjectEventForTools(SketchObject* object, int32_t event) {
  if (event != kToolEventRedoStep) DialogPickObjectLeaves(object);
  return ToolUseObjectEvent(object, event);
}

/* An object is freed (a deletion or its page's teardown): nothing of the interaction layer keeps it. */
void ForgetObjectEverywhere(SketchObject* object) {
  ForgetPointerObject(object);
  ForgetDialogPickObject(object);
  ForgetToolUseObject(object);
}

/*
** A page is about to be freed: a construction or a caption edit on it ends
** while its objects are still there (the page need not be the front one: a
** closing document's views may have gone first), the tool use forgets it, and so does the selection
** summary (a later page at the same address with the same selection counter
** would otherwise take this page's summary as its own).
*/
void ForgetPageEverywhere(Sketch* page) {
  if (page && ConstructionPage() == page) StopMode(kModeConstruction);
  if (page && CaptionEditPage() == page) StopMode(kModeTextEditing);
  ForgetToolUsePage(page);
  if (page && CurrentSelectionSummary().page == page) InvalidateSelectionSummary();
}

int IndependentObjectCompute(SketchObject* object, SketchObject* const* parents) {
  ComputeIndependentObject(object, parents);
  return 1;
}

// The construction run's entries, through which the pointer and the running
// modes reach it.
constexpr ConstructionEntries kConstructionEntries = {
    .mouseDown = ConstructMouseDown,
    .mouseUp = ConstructMouseUp,
    .pointerStep = ConstructPointerStep,
    .forgetObject = ForgetConstructionObject,
    .endConstruction = EndConstruction,
};

}  // namespace

void InstallInteraction() {
  InstallInteractionLayerHooks();
  InstallMotionCommands();
  InstallMotionControllers();
  InstallButtonKind();
  InstallButtonActions();
  InstallSplitMerge();
  InstallEditCommands();
  SetButtonCaptionSource(DefaultButtonCaption);
  RegisterConstructionCompute(kCodeIndependent, IndependentObjectCompute);
  InstallSelectAllCommand();
  InstallEngineCommands();
  InstallObjectProperties();
  InstallPreferencesCommand();
  InstallDocumentOptionsCommand();
  InstallOldButtonPayload();
  InstallAppletButtonSource();
}

void InstallInteractionLayerHooks() {
  LayerHooks* hooks = MutableLayerHooks();
  hooks->StopMode = StopMode;
  hooks->StopModes = StopModes;
  hooks->SyncMotionModes = SyncMotionModes;
  hooks->RunMotionFrame = RunMotionFrame;
  hooks->StopMotion = StopMotion;
  hooks->DropMotionOfObject = DropMotionOfObject;
  hooks->GetPointerState = GetPointerState;
  hooks->ForgetPointerObject = ForgetObjectEverywhere;
  hooks->DetachActionButton = DetachActionButton;
  hooks->SyncHideShowButtonsOf = SyncHideShowButtonsOf;
  hooks->RunDueButtonTimers = RunDueButtonTimers;
  hooks->ToolUseObjectEvent = ObjectEventForTools;
  hooks->CancelToolUse = CancelToolUse;
  hooks->ScheduleToolFolderScan = ScheduleToolFolderScan;
  hooks->FreeToolFolder = FreeToolFolder;
  hooks->UpdateScriptViewTitle = UpdateScriptViewTitle;
  hooks->MatchSelectionToGivens = MatchSelectionToGivens;
  hooks->ForgetPage = ForgetPageEverywhere;
  hooks->SplitMergeMenuState = SplitMergeMenuState;
  hooks->NewToolList = NewToolList;
  hooks->FreeToolList = FreeToolList;
  hooks->ToolCount = ToolCount;
  hooks->AcquireTool = AcquireTool;
  hooks->ReleaseTool = ReleaseTool;
  hooks->TestToolFlags = TestToolFlags;
  hooks->ClearToolFlags = ClearToolFlags;
  hooks->AppendTool = AppendTool;
  hooks->ReleaseCurrentToolIfIn = ReleaseCurrentToolIfIn;
  hooks->LeaveCustomToolItem = LeaveCustomToolItem;
  hooks->StoreToolComment = StoreToolComment;
  hooks->SortAssumedFirst = SortAssumedFirst;
  hooks->ActionButtonId = ActionButtonId;
  hooks->PressActionButton = PressActionButton;
  hooks->PageLinkOf = PageLinkOf;
  hooks->BeginDialogPick = BeginDialogPick;
  hooks->EndDialogPick = EndDialogPick;
  hooks->SetPointerHint = SetPointerHint;
  SetConstructionEntries(&kConstructionEntries);
}
