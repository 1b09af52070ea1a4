/*
 * Routes typed characters, committed text and key codes to whatever can use them on the front
 * page. While an editor is open, a character is encoded as UTF-8 and handed on as text, and key
 * codes other than Escape go straight to the editor. Otherwise characters act on the selection,
 * and key codes pass a check of the pointer's state before they delete, step the toolbox or nudge.
 * Escape is decided first and needs no front page.
 */
#include "interact/keys/key_commands.h"

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/commands/command_table.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/command_refresh.h"
#include "core/services/ui_services.h"
#include "interact/motion/motion.h"
#include "interact/pointer/pointer.h"
#include "interact/targets/pointer_targets.h"
#include "kinds/params/parameters.h"
#include "interact/toolbox/toolbox.h"
#include "kinds/iteration/iterations.h"
#include "kinds/loci/loci.h"
#include "text/editor/markup_editor.h"
#include "text/sketch/caption_edit.h"

namespace {

constexpr int32_t kChangeDepth = 0;
constexpr int32_t kNewSeed = 2;

/* The character as UTF-8; its length (0 for none). */
int32_t Utf8Of(int32_t c, char* out) {
  // As unsigned, a negative code lies above 0x10FFFF, so it fails every range below and yields 0.
  auto u = static_cast<uint32_t>(c);
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  // For example 0xE9 gives 0xC3 0xA9: the upper bits (3) go into the lead byte, the lower six
  // (0x29) into the trailing one.
  if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | u >> 6);
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  if (u < 0x10000) {
    // Surrogate halves have no UTF-8 form of their own, so they give no bytes.
    if (u >= 0xD800 && u < 0xE000) return 0;
    out[0] = static_cast<char>(0xE0 | u >> 12);
    out[1] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (u & 0x3F));
    return 3;
  }
  if (u < 0x110000) {
    out[0] = static_cast<char>(0xF0 | u >> 18);
    out[1] = static_cast<char>(0x80 | (u >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (u & 0x3F));
    return 4;
  }
  return 0;
}

/*
** "+" and "-" over the selection, from the most recent: loci change their
** sample count and tables of values gain or lose a row (a table of three
** rows keeps them and beeps) as they are met; then the parameters met step
** and the iterations met change their depth.
*/
bool StepSelection(bool up) {
  Sketch* page = CurrentPage();
  bool acted = false, parameters = false, iterations = false;
  // The chain may end in null or in the not-linked marker, so both are tested.
  for (SketchObject* o = page->selectionHead; o && !IsNotLinked(o); o = o->selectionLink) {
    if (IsParameter(o)) {
      parameters = true;
    } else if (o->kind == kKindLocus) {
      // The |= runs the call whatever acted already holds, so every selected locus is stepped.
      acted |= StepLocusSampleCount(o, up);
    } else if (o->kind == kKindIteratedImage || o->constructionCode == kCodeIteratedTable) {
      iterations = true;
    } else if (o->constructionCode == kCodeTable) {
      if (up) {
        targets::AppendTableEntry(o);
      } else if (targets::TableCanRemoveEntry(o)) {
        targets::RemoveLastTableEntry(o);
      } else {
        AlertBeep();
      }
      // A refused removal counts as acting too: the key was answered with the beep.
      acted = true;
    }
  }
  // Parameters and iterations are changed by one call each for the whole selection. Calling from
  // inside the loop would repeat the change for each such object.
  if (parameters) acted |= StepSelectedParameters(up ? 1 : 0);
  if (iterations) acted |= ChangeSelectedIterations(kChangeDepth, up ? 1 : -1);
  return acted;
}

/* Whether one of the rows that delete is enabled in its menu entry and allowed now. */
bool DeleteRowEnabled() {
  FlushCommandState();
  for (int32_t row : {kRowDelete, kRowClear}) {
    int32_t index = -1, text = 0, marks = 0, state = 0;
    uint32_t parameter = 0;
    // The order of the tests matters: index stays -1 until FindMenuEntry has filled it, and the
    // state is read through it.
    if (FindMenuEntry(row, &index) && GetMenuEntryState(index, &text, &marks, &state, &parameter) && state != 0 &&
        CommandRowAllowed(row)) {
      return true;
    }
  }
  return false;
}

// Relies on the four arrow codes being consecutive, 2 to 5.
bool IsArrow(int32_t code) { return code >= kKeyLeftArrow && code <= kKeyDownArrow; }

}  // namespace

int32_t SketchTypedText(const char* text, int32_t length) {
  Sketch* front = FrontPage();
  // The length is checked while still signed; a negative one would become a huge size in the cast
  // below.
  if (!front || !front->activeEditor || !text || length <= 0) return 0;
  ScopedCurrentPage current(front);
  EditorInsertText(front->activeEditor, text, static_cast<size_t>(length));
  ScrollCaretIntoView();
  ForgetLastPointer();
  RefreshView(1);
  return 1;
}

int32_t SketchKeyChar(int32_t character) {
  Sketch* front = FrontPage();
  if (!front) return 0;
  if (front->activeEditor) {
    // Four bytes hold the longest encoding. There is no terminator, so the length must travel with
    // the text.
    char text[4];
    const int32_t n = Utf8Of(character, text);
    return n > 0 ? SketchTypedText(text, n) : 0;
  }
  ScopedCurrentPage current(front);
  int32_t used = 0;
  if (character == '!') {
    used = ChangeSelectedIterations(kNewSeed, 0) ? 1 : 0;
  } else if (character == '+' || character == '-') {
    used = StepSelection(character == '+') ? 1 : 0;
  }
  if (used) ForgetLastPointer();
  return used;
}

int32_t SketchKeyCommand(int32_t code, int32_t modifiers) {
  Sketch* front = FrontPage();
  // Escape comes before the page test and the editor. The handler returns 0 whatever it did, so
  // the key is reported as used here.
  if (code == kKeyEscape) {
    EscapeKeyCommand(0);
    ForgetLastPointer();
    return 1;
  }
  if (!front) return 0;
  ScopedCurrentPage current(front);
  const bool shift = (modifiers & 1) != 0;
  // The editor must be served before the range test below, which turns away Enter, Home and End
  // (8, 10 and 11).
  if (front->activeEditor) {
    EditorKey(front->activeEditor, code, shift);
    ScrollCaretIntoView();
    ForgetLastPointer();
    RefreshView(1);
    return 1;
  }
  if (code < kKeyLeftArrow || code > kKeyDeleteCode) return 0;
  // Going on to NudgeSelection would end the running drag and begin another, splitting one held
  // key into many undo steps.
  if (IsArrow(code) && !shift && NudgeRunning()) return 1;  // the key's repeats while the nudge runs
  int32_t buttonDown = 0;
  int32_t state = GetPointerState(&buttonDown);
  // A construction with the button up is ended and the key still takes effect; with the button
  // down the next branch refuses the key.
  if (state == kPointerConstructing && !buttonDown) {
    StopMode(kModeConstruction);
  } else if (state != kPointerIdle) {
    return 0;  // a drag or another gesture is under way
  }
  bool used = false;
  if (code == kKeyBackspaceCode || code == kKeyDeleteCode) {
    used = DeleteRowEnabled();
    if (used) {
      CommandHandler clear = GetCommandHandler(kHandlerClear);  // rows 30 and 100: Clear
      if (clear) clear(0);
    }
  } else if (shift) {
    // The first flag means forward, the second a horizontal arrow: right gives (true, true), down
    // (true, false), left (false, true) and up (false, false).
    used = StepToolboxSelection(code == kKeyDownArrow || code == kKeyRightArrow,
                                code == kKeyLeftArrow || code == kKeyRightArrow);
  } else {
    used = NudgeSelection(code);
  }
  if (used) ForgetLastPointer();
  return used ? 1 : 0;
}

int32_t EscapeKeyCommand(uint32_t) {
  // Leaving the text uses up this press; the tool and the selection wait for the next one.
  if (g_runningModes & kModeTextEditing) {
    StopMode(kModeTextEditing);
    return 0;
  }
  int32_t state = GetPointerState(nullptr);
  if (state != kPointerIdle && state != kPointerConstructing) return 0;
  ToolboxPosition before = GetToolboxSelection();
  int32_t toolBefore = ActiveTool();
  SelectDefaultTool();
  ToolboxPosition after = GetToolboxSelection();
  // A change of tool also uses up the press, so the selection is dropped only by an Escape that
  // finds the default tool already in place.
  if (before.group != after.group || before.item != after.item || toolBefore != ActiveTool()) return 0;
  Sketch* front = FrontPage();
  if (!front) return 0;
  ScopedCurrentPage current(front);
  if (front->selectionHead) {
    DeselectAll();
  } else if (g_runningModes & kModeMotion) {
    StopMotion(1);
  } else {
    InvalidateAllViews(0);
  }
  return 0;
}
