// The engine entries that the window side calls and that the interaction
// layer and the text layer provide: the pointer and key entries, the idle
// step, the key map, construction feedback, the pointer's cursor shape, the
// open text editor's notation keys, the current text style and its dialog,
// the Toolbox layout and its selection, the custom tools and their menu,
// stopping motion, the buttons that run when a document opens, the text
// colour, the clipboard's paste flags and printing a page.
// The program fills the table at start-up (InstallEngineEntries); tests
// fill it with recording doubles.
//
// The window side calls an entry through the wrapper of the same name in
// namespace entries (entries::CanvasMouseDown(flags, point)). A wrapper skips
// a null entry and gives the neutral answer (0, false, null), as before the
// table is filled; the few whose answer differs say so.
#pragma once

#include <cstdint>

#include "core/services/colour_values.h"
#include "interact/pointer/pointer.h"

struct DrawPort;
struct MarkupEditor;
struct PrintSettings;
struct Sketch;
struct TextStyle;

struct EngineEntries {
  // --- Pointer and keys (interaction layer) ----------------------------------
  // flags: 3 Shift, 0x10 Alt, 4 the right button; the point in sketch units.
  void (*CanvasMouseDown)(int32_t flags, PointerPoint point);
  void (*CanvasMouseMove)(int32_t flags, PointerPoint point);
  void (*CanvasMouseUp)(int32_t flags, PointerPoint point);
  void (*CanvasDoubleClick)(int32_t flags, PointerPoint point);
  // A key command code (1 Escape, 2-5 arrows, 6 Backspace, 7 Delete, ...) and bit 0 Shift; nonzero when used.
  int32_t (*SketchKeyCommand)(int32_t code, int32_t modifiers);
  int32_t (*SketchKeyChar)(int32_t character);
  // Typed text as UTF-8 (a key press's text or an input method's commit), one edit; nonzero when used.
  int32_t (*SketchTypedText)(const char* text, int32_t length);
  void (*RefreshConstructionFeedback)(int32_t flags, PointerPoint point);
  void (*ForgetLastPointer)();
  int32_t (*PointerCursorState)();  // the hover cursor state 0-17

  // --- Idle step and keys of the window side ----------------------------------
  int32_t (*IdleUpdate)(int32_t idleCount);  // nonzero while idle work waits
  int32_t (*MapKeyToCommand)(int32_t virtualKey);  // nonzero when the key was used

  // --- The text editor and text styles (text layer) ----------------------------
  int32_t (*EditorKey)(MarkupEditor* editor, int32_t code, int32_t shift);
  void (*ToggleTextStyleField)(MarkupEditor* editor, int32_t field, int32_t value, int32_t shift);
  bool (*EditorHasSelection)(const MarkupEditor* editor);
  int32_t (*EditorOverbar)(const MarkupEditor* editor);  // the typing style's overbar value
  bool (*GetCurrentTextStyle)(TextStyle* style);
  void (*ApplyTextStyle)(const TextStyle* style, int32_t alternativeScope);
  void (*ChooseTextStyleCommand)(int32_t flag);  // the text style dialog on the current page
  void (*SetEditorDC)(MarkupEditor* editor, DrawPort* port);  // the open editor draws its caret through the port

  // --- Toolbox, custom tools, clipboard, printing -----------------------------
  void* (*NewDefaultToolboxLayout)();
  // Selects a Toolbox position (group 0: the root's entries from 1).
  void (*SelectToolboxItem)(int32_t group, int32_t item);
  // Installs a layout (null takes it back); the previous one in *previous; 0, 300 empty or 35 another version.
  int32_t (*InstallToolboxLayout)(void* layout, void** previous);
  // The Toolbox selection as (group, item): group 0 is the root, a group's items count from 1.
  bool (*FindToolboxTool)(int32_t toolId, int32_t* group, int32_t* item);  // false when the layout lacks the tool
  void (*GetToolboxSelection)(int32_t* group, int32_t* item);
  bool (*SelectCustomTool)();  // starts the current custom tool; false when it cannot
  void (*SelectDefaultTool)();
  bool (*HasCurrentCustomTool)();
  void (*ResetInfoTool)();     // the Object Information tool starts afresh
  void (*CancelToolUse)();     // a custom tool being applied ends
  void (*StopAllDocumentsMotion)();
  void (*PressButtonsOnOpen)();  // the current page's buttons marked to run when it opens
  // Appends the custom tools to a popup, ids from firstId; the items appended.
  int32_t (*CustomToolMenuList)(void* menu, int32_t firstId);
  void (*ChooseCustomToolMenuItem)(int32_t id, int32_t shift);
  // The clipboard's formats that can be pasted: a construction, plain text, formatted text, a picture.
  void (*UpdateClipboardFlags)(int32_t script, int32_t text, int32_t formatted, int32_t picture);
  void (*ApplyTextColor)(ColorRef colour);  // to the selection's texts or the open editor
  // Whether the current page has something to print (the print-area option 0 or 1).
  bool (*ComputePrintBounds)(int32_t printArea);
  // Printing the current page: output begins with the page's settings, the
  // number of tiles, one tile on the port's context, output ends.
  void (*BeginPrintOutput)(Sketch* page, int32_t toPrinter, PrintSettings* settings);
  int32_t (*PrintPageCount)(Sketch* page, const PrintSettings* settings);
  void (*PrintPage)(DrawPort* port, Sketch* page, PrintSettings* settings);
  void (*EndPrintOutput)(Sketch* page);
};

/* Fills the table (a copy is kept); InstallEngineEntries({}) empties it. */
void InstallEngineEntries(const EngineEntries& entries);
EngineEntries& InstalledEngineEntries();

namespace entries {

template <auto Member, typename... Args>
inline auto Call(Args... args) {
  auto entry = InstalledEngineEntries().*Member;
  using Result = decltype(entry(args...));
  if (!entry) return Result();
  return entry(args...);
}

inline void CanvasMouseDown(int32_t flags, PointerPoint p) { Call<&EngineEntries::CanvasMouseDown>(flags, p); }
inline void CanvasMouseMove(int32_t flags, PointerPoint p) { Call<&EngineEntries::CanvasMouseMove>(flags, p); }
inline void CanvasMouseUp(int32_t flags, PointerPoint p) { Call<&EngineEntries::CanvasMouseUp>(flags, p); }
inline void CanvasDoubleClick(int32_t flags, PointerPoint p) { Call<&EngineEntries::CanvasDoubleClick>(flags, p); }
inline int32_t SketchKeyCommand(int32_t code, int32_t modifiers) {
  return Call<&EngineEntries::SketchKeyCommand>(code, modifiers);
}
inline int32_t SketchKeyChar(int32_t character) { return Call<&EngineEntries::SketchKeyChar>(character); }
inline int32_t SketchTypedText(const char* text, int32_t length) {
  return Call<&EngineEntries::SketchTypedText>(text, length);
}
inline void RefreshConstructionFeedback(int32_t flags, PointerPoint p) {
  Call<&EngineEntries::RefreshConstructionFeedback>(flags, p);
}
inline void ForgetLastPointer() { Call<&EngineEntries::ForgetLastPointer>(); }
inline int32_t PointerCursorState() { return Call<&EngineEntries::PointerCursorState>(); }
inline int32_t MapKeyToCommand(int32_t virtualKey) { return Call<&EngineEntries::MapKeyToCommand>(virtualKey); }
inline int32_t EditorKey(MarkupEditor* e, int32_t code, int32_t shift) {
  return Call<&EngineEntries::EditorKey>(e, code, shift);
}
inline void ToggleTextStyleField(MarkupEditor* e, int32_t field, int32_t value, int32_t shift) {
  Call<&EngineEntries::ToggleTextStyleField>(e, field, value, shift);
}
inline bool EditorHasSelection(const MarkupEditor* e) { return Call<&EngineEntries::EditorHasSelection>(e); }
inline int32_t EditorOverbar(const MarkupEditor* e) { return Call<&EngineEntries::EditorOverbar>(e); }
inline bool GetCurrentTextStyle(TextStyle* style) { return Call<&EngineEntries::GetCurrentTextStyle>(style); }
inline void ApplyTextStyle(const TextStyle* style, int32_t alternativeScope) {
  Call<&EngineEntries::ApplyTextStyle>(style, alternativeScope);
}
inline void ChooseTextStyleCommand(int32_t flag) { Call<&EngineEntries::ChooseTextStyleCommand>(flag); }
inline void SetEditorDC(MarkupEditor* editor, DrawPort* port) { Call<&EngineEntries::SetEditorDC>(editor, port); }
/* Without the Toolbox model no tool is found. */
inline bool FindToolboxTool(int32_t toolId, int32_t* group, int32_t* item) {
  *group = *item = 0;
  return Call<&EngineEntries::FindToolboxTool>(toolId, group, item);
}
/* Without the Toolbox model the selection is (-1, -1). */
inline void GetToolboxSelection(int32_t* group, int32_t* item) {
  *group = *item = -1;
  Call<&EngineEntries::GetToolboxSelection>(group, item);
}
inline bool SelectCustomTool() { return Call<&EngineEntries::SelectCustomTool>(); }
inline void SelectDefaultTool() { Call<&EngineEntries::SelectDefaultTool>(); }
inline bool HasCurrentCustomTool() { return Call<&EngineEntries::HasCurrentCustomTool>(); }
inline void ResetInfoTool() { Call<&EngineEntries::ResetInfoTool>(); }
inline void CancelToolUse() { Call<&EngineEntries::CancelToolUse>(); }
inline void StopAllDocumentsMotion() { Call<&EngineEntries::StopAllDocumentsMotion>(); }
inline void PressButtonsOnOpen() { Call<&EngineEntries::PressButtonsOnOpen>(); }
inline void* NewDefaultToolboxLayout() { return Call<&EngineEntries::NewDefaultToolboxLayout>(); }
/* Without the interaction layer no layout is installed and the answer is 0. */
inline int32_t InstallToolboxLayout(void* layout, void** previous) {
  if (previous) *previous = nullptr;
  return Call<&EngineEntries::InstallToolboxLayout>(layout, previous);
}
inline void SelectToolboxItem(int32_t group, int32_t item) { Call<&EngineEntries::SelectToolboxItem>(group, item); }
inline int32_t CustomToolMenuList(void* menu, int32_t firstId) {
  return Call<&EngineEntries::CustomToolMenuList>(menu, firstId);
}
inline void ChooseCustomToolMenuItem(int32_t id, int32_t shift) {
  Call<&EngineEntries::ChooseCustomToolMenuItem>(id, shift);
}
inline void UpdateClipboardFlags(int32_t script, int32_t text, int32_t formatted, int32_t picture) {
  Call<&EngineEntries::UpdateClipboardFlags>(script, text, formatted, picture);
}
inline void ApplyTextColor(ColorRef colour) { Call<&EngineEntries::ApplyTextColor>(colour); }
inline bool ComputePrintBounds(int32_t printArea) { return Call<&EngineEntries::ComputePrintBounds>(printArea); }
inline void BeginPrintOutput(Sketch* page, int32_t toPrinter, PrintSettings* settings) {
  Call<&EngineEntries::BeginPrintOutput>(page, toPrinter, settings);
}
inline int32_t PrintPageCount(Sketch* page, const PrintSettings* settings) {
  return Call<&EngineEntries::PrintPageCount>(page, settings);
}
inline void PrintPage(DrawPort* port, Sketch* page, PrintSettings* settings) {
  Call<&EngineEntries::PrintPage>(port, page, settings);
}
inline void EndPrintOutput(Sketch* page) { Call<&EngineEntries::EndPrintOutput>(page); }

}  // namespace entries
