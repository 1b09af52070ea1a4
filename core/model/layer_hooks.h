// The core's one line to the engine layers above it: the text layer
// (labels and their stored forms, the text editor), the interaction layer
// (running modes, motion, action buttons, custom tools and a document's tool
// list) and the kinds (the transformation dialog record, the locus check,
// points, straight objects and coordinate systems).
// The core includes none of their headers. Where it must tell them something
// (an object made, deleted, shown, recomputed; a page made or activated; a
// tick) or ask them something (a label's rectangle, the pointer state), it
// calls through this table, which each layer fills with its own group of
// entries when it is installed: InstallTextEngine, InstallInteraction and
// InstallConstructionKinds (through InstallTextLayerHooks,
// InstallInteractionLayerHooks and InstallKindLayerHooks, which tests call
// alone).
//
// The core calls an entry through the wrapper of the same name in namespace
// layers, so that every call up reads as one: layers::PlaceLabel(object). A
// wrapper skips a null entry and gives the neutral answer (0, false, null;
// out arguments cleared), as it does before a layer is installed; the few
// whose answer without the layer differs say so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "core/model/motion_state.h"

struct DrawPort;
struct MarkupEditor;
struct MessageArgument;
struct Sketch;
struct SketchDocument;
struct SketchObject;
struct ToolList;
struct TransferContext;
struct TransformDialogRecord;

// The two targets a link-to-page button keeps: the page id (in memory, so
// that the target survives reordering of the pages) and the page index
// (what a document file holds).
struct PageLinkTarget {
  int32_t pageId;
  int32_t pageIndex;
};

struct LayerHooks {
  // --- Text (text/) -----------------------------------------------------------
  void (*InitObjectLabel)(SketchObject* object);
  void (*ReleaseObjectLabel)(SketchObject* object);
  void (*PlaceLabel)(SketchObject* object);
  void (*InvalidateLabel)(SketchObject* object);
  int32_t (*GetLabelRect)(const SketchObject* object, Rect16* rect);
  void (*DrawLabel)(DrawPort* port, SketchObject* object);
  void (*InitLabelSequences)(Sketch* page);
  bool (*GetEditorFrame)(const MarkupEditor* editor, Rect16* frame);
  void (*BlinkEditorCaret)(MarkupEditor* editor);
  // The stored forms of labels in page streams: an object's label record,
  // one label sequence, and the sequences of the handheld layout.
  ResultCode (*TransferLabelText)(TransferContext* context);
  ResultCode (*TransferLabelSequence)(TransferContext* context);
  ResultCode (*TransferLabelSequences)(TransferContext* context);
  size_t (*ExpandMessageTemplate)(const char* pattern, char* buffer, const MessageArgument* arguments,
                                  int32_t count, size_t size);
  // The texts of a page read from another platform's file, at the end of its stream.
  void (*TranslatePageCharset)(Sketch* page, int32_t writerPlatform, int32_t decodedWhileRead);

  // --- Interaction (interact/) --------------------------------------------------
  void (*StopMode)(int32_t mode);
  uint16_t (*StopModes)(uint16_t keep);
  void (*SyncMotionModes)(Sketch* oldPage, Sketch* newPage);
  bool (*RunMotionFrame)();
  void (*StopMotion)(int32_t flags);
  void (*DropMotionOfObject)(SketchObject* object, int32_t dropGeometric, int32_t dropParameters);
  int32_t (*GetPointerState)(int32_t* buttonDown);
  void (*ForgetPointerObject)(SketchObject* object);
  void (*DetachActionButton)(SketchObject* object);
  void (*SyncHideShowButtonsOf)(SketchObject* object);
  void (*RunDueButtonTimers)();
  bool (*ToolUseObjectEvent)(SketchObject* object, int32_t event);
  void (*CancelToolUse)();
  void (*ScheduleToolFolderScan)();
  void (*FreeToolFolder)();
  void (*UpdateScriptViewTitle)(Sketch* tool, const char* name);
  void (*MatchSelectionToGivens)();
  void (*ForgetPage)(Sketch* page);  // the page is about to be freed
  bool (*SplitMergeMenuState)(int32_t* textItem, int32_t* argumentForm, int32_t* handler, int32_t* parameter);
  // A document's custom tools (the interaction layer's ToolList).
  ToolList* (*NewToolList)(int32_t capacity, SketchDocument* owner);
  void (*FreeToolList)(ToolList* list);
  int32_t (*ToolCount)(const ToolList* list);
  ResultCode (*AcquireTool)(ToolList* list, int32_t index, Sketch** tool);
  void (*ReleaseTool)(ToolList* list, int32_t index);
  bool (*TestToolFlags)(const ToolList* list, int32_t index, uint8_t bits);
  void (*ClearToolFlags)(ToolList* list, int32_t index, uint8_t bits);
  bool (*AppendTool)(ToolList** list, Sketch* tool, uint8_t flags, int32_t value);
  void (*ReleaseCurrentToolIfIn)(ToolList* list, bool* released);
  void (*LeaveCustomToolItem)();
  char* (*StoreToolComment)(Sketch* tool);
  void (*SortAssumedFirst)(Sketch* tool);
  // Action buttons as documents see them.
  int32_t (*ActionButtonId)(const SketchObject* object);
  ResultCode (*PressActionButton)(SketchObject* button);
  PageLinkTarget* (*PageLinkOf)(SketchObject* object);
  // Picking objects while a dialog is open, for the kinds' dialogs (the
  // kinds and the interaction layer are peers and reach each other here).
  int (*BeginDialogPick)(int (*accept)(SketchObject* object, void* userData),
                         void (*picked)(SketchObject* object, void* userData, void** result),
                         void (*refused)(SketchObject* object, void* userData, void** result), void* userData);
  void (*EndDialogPick)();
  void (*SetPointerHint)(int32_t item);

  // --- Kinds (kinds/) -------------------------------------------------------------
  void (*InitTransformDialogRecord)(TransformDialogRecord* record);
  TransformDialogRecord* (*SyncTransformChoicesToMarks)(int32_t slot, int32_t state);
  void (*RestartLocusCheckTask)(int32_t menuEntry, int32_t restart);
  bool (*PointPosition)(const SketchObject* point, PointD* position);  // false: not a point
  void (*SetPointValue)(SketchObject* point, double x, double y, int32_t defined, const double* parameter,
                        int32_t updateLabel);
  bool (*StraightLinePoints)(const SketchObject* object, PointD* first, PointD* second);  // false: not straight
  bool (*CoordSystemIsShown)(const SketchObject* system);
  bool (*CoordSystemOrigin)(const SketchObject* system, PointD* origin);
  SketchObject* (*CreateCoordinateSystem)(int32_t flags, int32_t select, int32_t namedUndo, int32_t gridForm,
                                          const double* x, const double* y);
};

/* The table, for the layers to fill their entries in at start-up. */
LayerHooks* MutableLayerHooks();

/* Empties every entry (tests that run the core alone). */
void ResetLayerHooks();

namespace layer_hooks_detail {
extern LayerHooks g_hooks;
}

namespace layers {

using layer_hooks_detail::g_hooks;

/*
** Calls entry Member of the table with the arguments, or gives the neutral
** answer (a value-initialised result) when the entry is null.
*/
template <auto Member, class... Args>
inline auto Call(Args... args) {
  auto entry = g_hooks.*Member;
  using Result = decltype(entry(args...));
  if (!entry) return Result();
  return entry(args...);
}

// --- Text -----------------------------------------------------------------------------

inline void InitObjectLabel(SketchObject* o) { Call<&LayerHooks::InitObjectLabel>(o); }
inline void ReleaseObjectLabel(SketchObject* o) { Call<&LayerHooks::ReleaseObjectLabel>(o); }
inline void PlaceLabel(SketchObject* o) { Call<&LayerHooks::PlaceLabel>(o); }
inline void InvalidateLabel(SketchObject* o) { Call<&LayerHooks::InvalidateLabel>(o); }
inline int32_t GetLabelRect(const SketchObject* o, Rect16* rect) { return Call<&LayerHooks::GetLabelRect>(o, rect); }
inline void DrawLabel(DrawPort* port, SketchObject* o) { Call<&LayerHooks::DrawLabel>(port, o); }
inline void InitLabelSequences(Sketch* page) { Call<&LayerHooks::InitLabelSequences>(page); }
inline bool GetEditorFrame(const MarkupEditor* editor, Rect16* frame) {
  return Call<&LayerHooks::GetEditorFrame>(editor, frame);
}
inline void BlinkEditorCaret(MarkupEditor* editor) { Call<&LayerHooks::BlinkEditorCaret>(editor); }
inline ResultCode TransferLabelText(TransferContext* c) { return Call<&LayerHooks::TransferLabelText>(c); }
inline ResultCode TransferLabelSequence(TransferContext* c) { return Call<&LayerHooks::TransferLabelSequence>(c); }
inline ResultCode TransferLabelSequences(TransferContext* c) { return Call<&LayerHooks::TransferLabelSequences>(c); }
/* Without the text layer the buffer is left empty. */
inline size_t ExpandMessageTemplate(const char* pattern, char* buffer, const MessageArgument* arguments,
                                    int32_t count, size_t size) {
  if (g_hooks.ExpandMessageTemplate) return g_hooks.ExpandMessageTemplate(pattern, buffer, arguments, count, size);
  if (buffer && size > 0) buffer[0] = '\0';
  return 0;
}
inline void TranslatePageCharset(Sketch* page, int32_t writerPlatform, int32_t decodedWhileRead) {
  Call<&LayerHooks::TranslatePageCharset>(page, writerPlatform, decodedWhileRead);
}

// --- Interaction ---------------------------------------------------------------------

inline void StopMode(int32_t mode) { Call<&LayerHooks::StopMode>(mode); }
/* Without the interaction layer nothing is stopped: the modes left running are all of them. */
inline uint16_t StopModes(uint16_t keep) {
  return g_hooks.StopModes ? g_hooks.StopModes(keep) : g_runningModes;
}
inline void SyncMotionModes(Sketch* oldPage, Sketch* newPage) {
  Call<&LayerHooks::SyncMotionModes>(oldPage, newPage);
}
inline bool RunMotionFrame() { return Call<&LayerHooks::RunMotionFrame>(); }
inline void StopMotion(int32_t flags) { Call<&LayerHooks::StopMotion>(flags); }
inline void DropMotionOfObject(SketchObject* o, int32_t dropGeometric, int32_t dropParameters) {
  Call<&LayerHooks::DropMotionOfObject>(o, dropGeometric, dropParameters);
}
inline int32_t GetPointerState(int32_t* buttonDown) {
  if (g_hooks.GetPointerState) return g_hooks.GetPointerState(buttonDown);
  if (buttonDown) *buttonDown = 0;
  return 0;
}
inline void ForgetPointerObject(SketchObject* o) { Call<&LayerHooks::ForgetPointerObject>(o); }
inline void DetachActionButton(SketchObject* o) { Call<&LayerHooks::DetachActionButton>(o); }
inline void SyncHideShowButtonsOf(SketchObject* o) { Call<&LayerHooks::SyncHideShowButtonsOf>(o); }
inline void RunDueButtonTimers() { Call<&LayerHooks::RunDueButtonTimers>(); }
/* Whether the object may leave the flagged sets; true without a tool in use to hold it. */
inline bool ToolUseObjectEvent(SketchObject* o, int32_t event) {
  return g_hooks.ToolUseObjectEvent ? g_hooks.ToolUseObjectEvent(o, event) : true;
}
inline void CancelToolUse() { Call<&LayerHooks::CancelToolUse>(); }
inline void ScheduleToolFolderScan() { Call<&LayerHooks::ScheduleToolFolderScan>(); }
inline void FreeToolFolder() { Call<&LayerHooks::FreeToolFolder>(); }
inline void UpdateScriptViewTitle(Sketch* tool, const char* name) {
  Call<&LayerHooks::UpdateScriptViewTitle>(tool, name);
}
inline void MatchSelectionToGivens() { Call<&LayerHooks::MatchSelectionToGivens>(); }
inline void ForgetPage(Sketch* page) { Call<&LayerHooks::ForgetPage>(page); }
inline bool SplitMergeMenuState(int32_t* textItem, int32_t* argumentForm, int32_t* handler, int32_t* parameter) {
  return Call<&LayerHooks::SplitMergeMenuState>(textItem, argumentForm, handler, parameter);
}
inline ToolList* NewToolList(int32_t capacity, SketchDocument* owner) {
  return Call<&LayerHooks::NewToolList>(capacity, owner);
}
inline void FreeToolList(ToolList* list) { Call<&LayerHooks::FreeToolList>(list); }
inline int32_t ToolCount(const ToolList* list) { return Call<&LayerHooks::ToolCount>(list); }
/* Without the interaction layer no tool is there: *tool is null. */
inline ResultCode AcquireTool(ToolList* list, int32_t index, Sketch** tool) {
  if (g_hooks.AcquireTool) return g_hooks.AcquireTool(list, index, tool);
  *tool = nullptr;
  return 0;
}
inline void ReleaseTool(ToolList* list, int32_t index) { Call<&LayerHooks::ReleaseTool>(list, index); }
inline bool TestToolFlags(const ToolList* list, int32_t index, uint8_t bits) {
  return Call<&LayerHooks::TestToolFlags>(list, index, bits);
}
inline void ClearToolFlags(ToolList* list, int32_t index, uint8_t bits) {
  Call<&LayerHooks::ClearToolFlags>(list, index, bits);
}
inline bool AppendTool(ToolList** list, Sketch* tool, uint8_t flags, int32_t value) {
  return Call<&LayerHooks::AppendTool>(list, tool, flags, value);
}
inline void ReleaseCurrentToolIfIn(ToolList* list, bool* released) {
  *released = false;
  Call<&LayerHooks::ReleaseCurrentToolIfIn>(list, released);
}
inline void LeaveCustomToolItem() { Call<&LayerHooks::LeaveCustomToolItem>(); }
inline char* StoreToolComment(Sketch* tool) { return Call<&LayerHooks::StoreToolComment>(tool); }
inline void SortAssumedFirst(Sketch* tool) { Call<&LayerHooks::SortAssumedFirst>(tool); }
inline int32_t ActionButtonId(const SketchObject* o) { return Call<&LayerHooks::ActionButtonId>(o); }
inline ResultCode PressActionButton(SketchObject* button) { return Call<&LayerHooks::PressActionButton>(button); }
inline PageLinkTarget* PageLinkOf(SketchObject* o) { return Call<&LayerHooks::PageLinkOf>(o); }
inline int BeginDialogPick(int (*accept)(SketchObject*, void*), void (*picked)(SketchObject*, void*, void**),
                           void (*refused)(SketchObject*, void*, void**), void* userData) {
  return Call<&LayerHooks::BeginDialogPick>(accept, picked, refused, userData);
}
inline void EndDialogPick() { Call<&LayerHooks::EndDialogPick>(); }
inline void SetPointerHint(int32_t item) { Call<&LayerHooks::SetPointerHint>(item); }

// --- Kinds ------------------------------------------------------------------------------

inline void InitTransformDialogRecord(TransformDialogRecord* record) {
  Call<&LayerHooks::InitTransformDialogRecord>(record);
}
inline TransformDialogRecord* SyncTransformChoicesToMarks(int32_t slot, int32_t state) {
  return Call<&LayerHooks::SyncTransformChoicesToMarks>(slot, state);
}
inline void RestartLocusCheckTask(int32_t menuEntry, int32_t restart) {
  Call<&LayerHooks::RestartLocusCheckTask>(menuEntry, restart);
}
inline bool PointPosition(const SketchObject* point, PointD* position) {
  return Call<&LayerHooks::PointPosition>(point, position);
}
inline void SetPointValue(SketchObject* point, double x, double y, int32_t defined, const double* parameter,
                          int32_t updateLabel) {
  Call<&LayerHooks::SetPointValue>(point, x, y, defined, parameter, updateLabel);
}
inline bool StraightLinePoints(const SketchObject* o, PointD* first, PointD* second) {
  return Call<&LayerHooks::StraightLinePoints>(o, first, second);
}
inline bool CoordSystemIsShown(const SketchObject* system) { return Call<&LayerHooks::CoordSystemIsShown>(system); }
inline bool CoordSystemOrigin(const SketchObject* system, PointD* origin) {
  return Call<&LayerHooks::CoordSystemOrigin>(system, origin);
}
inline SketchObject* CreateCoordinateSystem(int32_t flags, int32_t select, int32_t namedUndo, int32_t gridForm,
                                            const double* x, const double* y) {
  return Call<&LayerHooks::CreateCoordinateSystem>(flags, select, namedUndo, gridForm, x, y);
}

}  // namespace layers
