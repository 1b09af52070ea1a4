/*
 * Reads and changes the text style in force on the front page, be it an open editor's or the
 * selected objects'. The dialog, the toggles and the colour command each build a TextStyle holding
 * just the fields to change and hand it to ApplyTextStyle, so marking the document and refreshing
 * the view happen there alone.
 */
#include "text/sketch/text_styles.h"

#include "core/commands/command_table.h"
#include "core/commands/selection_summary.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/command_refresh.h"
#include "core/services/field_record.h"
#include "core/services/ui_services.h"
#include "text/editor/markup_editor.h"
#include "text/labels/text_styles.h"

namespace {

constexpr int32_t kHelpTopicTextStyle = 28;
constexpr int32_t kGroupTextBar = 15;
constexpr int32_t kHandlerTextStyle = 42;

void MarkFrontDocumentChanged() {
  if (FrontPage() && FrontPage()->document) SetDocumentChanged(FrontPage()->document, 1);
}

int32_t TextStyleHandler(uint32_t parameter) {
  ChooseTextStyleCommand(static_cast<int32_t>(parameter));
  return 0;
}

int32_t TextBarHandler(uint32_t parameter) {
  SetTextPaletteShown(parameter != 0 ? 1 : 0);
  return 0;
}

}  // namespace

// The style is cleared before the page is looked up, so without a page the caller gets an empty
// style along with false.
bool GetCurrentTextStyle(TextStyle* style) {
  *style = TextStyle{};
  Sketch* page = FrontPage();
  if (!page) return false;
  if (page->activeEditor) {
    *style = EditorCurrentStyle(page->activeEditor);
    return true;
  }
  ScopedCurrentPage current(page);
  return GetSelectionTextStyle(style);
}

void ApplyTextStyle(const TextStyle& style, int32_t sizeStep, int32_t keepDefaults) {
  Sketch* page = FrontPage();
  if (!page) return;
  ScopedCurrentPage current(page);
  // An editor takes the style alone; sizeStep and keepDefaults matter only to the selection
  // branch.
  if (MarkupEditor* e = page->activeEditor) {
    EditorApplyStyle(e, style);
  } else {
    ApplyTextStyleToSelection(style, sizeStep, keepDefaults != 0);
  }
  MarkFrontDocumentChanged();
  RefreshView(0);
}

void ApplyTextColor(ColorRef colour, int32_t keepDefaults) {
  // Starting from an empty style leaves the fields ColorToTriple does not set out of the change.
  TextStyle only{};
  ColorToTriple(colour, &only);
  ApplyTextStyle(only, 0, keepDefaults);
}

void ToggleTextStyleField(int32_t field, int16_t value, int32_t keepDefaults) {
  TextStyle current{};
  if (!GetCurrentTextStyle(&current)) return;
  // The toggle is decided against the current style but written into a separate empty one, so the
  // current style's other fields are not applied along with it.
  TextStyle change{};
  ToggleStyleValue(current, &change, field, value);
  ApplyTextStyle(change, 0, keepDefaults);
}

void ChooseTextStyleCommand(int32_t keepDefaults) {
  TextStyle style{};
  if (!GetCurrentTextStyle(&style)) return;
  FieldRecord fields[2] = {};
  fields[0].type = kFieldCustom;
  // The dialog gets the address of the local style, so after OK the same variable holds the
  // result.
  fields[0].value.pointer = &style;
  fields[1].type = kFieldCustom;
  fields[1].value.pointer = nullptr;
  if (!RunModalDialog(kDialogTextStyle, fields, nullptr, kHelpTopicTextStyle, 0)) return;
  // What the dialog left undecided is unset, so only what was decided is applied.
  style.nesting = 0;
  // With no field set, nothing is applied and the document is not marked changed.
  if (!TextStyleIsEmpty(style)) ApplyTextStyle(style, 0, keepDefaults);
}

void SetTextPaletteShown(int32_t show) {
  MarkCommandStateStale(kGroupTextBar);
  ShowTextPalette(show);
}

void InstallTextStyleCommands() {
  RegisterCommandHandler(kHandlerTextStyle, TextStyleHandler);
  RegisterCommandHandler(kHandlerTextBar, TextBarHandler);
}
