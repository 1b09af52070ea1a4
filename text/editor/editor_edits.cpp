// The editor's edits: inserting nodes (structures with their template
// parts, symbols, typed and pasted text), deleting, keys, line breaks,
// alignment, styles, cut and copy. Each edit takes the undo snapshot
// first, leaves the tree as it was when it fails, and ends with the tree
// laid out, the selection stored and the owner told.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/services/ui_dialogs.h"
#include "text/charsets/windows1252.h"
#include "text/editing/range_walks.h"
#include "text/editor/editor_internal.h"
#include "text/editor/markup_editor.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

using namespace editor;

namespace {

constexpr int32_t kCaretStepPixels = 2;

// The node kinds of the structure keys 16 to 23.
struct StructureKey {
  int32_t code;
  int32_t kind;
};
constexpr StructureKey kStructureKeys[] = {
    // key                     node kind
    {kEditorKeyFraction,       kFractionNode},
    {kEditorKeyBrackets,       kBracketNode},
    {kEditorKeyParentheses,    kParenNode},
    {kEditorKeyBraces,         kBraceNode},
    {kEditorKeySuperscript,    kSuperscriptNode},
    {kEditorKeyRadical,        kRootNode},
    {kEditorKeyAbsoluteValue,  kAbsNode},
    {kEditorKeySubscript,      kSubscriptNode},
};
static_assert(std::size(kStructureKeys) == kEditorKeySubscript - kEditorKeyFraction + 1, "keys 16 to 23");

// The alignment of the keys 12 to 15.
constexpr int32_t kKeyAlignment[] = {kLineAlignLeft, kLineAlignRight, kLineAlignCentre, kLineAlignCentre};
static_assert(std::size(kKeyAlignment) == kEditorKeyAlignCentre2 - kEditorKeyAlignLeft + 1, "keys 12 to 15");

// The parts a structure's template names (null when none).
struct TemplateParts {
  MarkupNode* receiving;      // takes the content of a replaced range
  MarkupNode* selectReplace;  // selected after replacing a range
  MarkupNode* selectCaret;    // selected after an insertion at a caret
};

/* Whether the node, or a node above it, is a fixed part of its parent. */
bool IsInsideFixedPart(const MarkupNode* node) {
  for (const MarkupNode* n = node; n && n->parent; n = n->parent) {
    if (NodeIsFixedPart(n->parent, n)) return true;
  }
  return false;
}

/* The range the part takes inside a tree: its start and its positions. */
void PartRange(MarkupNode* root, const MarkupNode* part, int32_t* start, int32_t* length) {
  CountTreePositions(root);
  *start = NodeTextPosition(part);
  *length = part->positions;
}

/* A new engine block with the tree written as mark-up or plain text, NUL-terminated; null when memory is short. */
char* WriteToBlock(const MarkupNode* tree, uint16_t flags, size_t* length) {
  WriteOptions options = {};
  options.flags = flags;
  const size_t n = WriteMarkup(tree, {}, &options);
  auto* text = static_cast<char*>(EngineAlloc(n + 1, 0));
  if (!text) return nullptr;
  WriteMarkup(tree, std::span<char>(text, n), &options);
  text[n] = '\0';
  *length = n;
  return text;
}

/* After a successful edit: the tree settled, the selection stored, the owner told, the caret shown. */
void FinishEdit(MarkupEditor* e, const KeptWrap& kept, int32_t start, int32_t end) {
  SettleTree(e, kept);
  StoreSelection(e, start, end);
  NotifyChange(e);
  ShowEditorCaret(e);
}

/*
** Inserts the node (without parent; the editor takes it) at the
** selection: at a caret wrapped in the typing style when one is set, over
** a range in its place, the range's content put into the template's
** receiving part. The new selection is the part the template names, or a
** caret after the node. False (the tree as it was, the node freed) when
** memory is short.
*/
bool InsertNodeAtSelection(MarkupEditor* e, MarkupNode* node, const TemplateParts& parts) {
  if (!e->root || !node) {
    FreeMarkupNode(node);
    return false;
  }
  const KeptWrap kept = KeepWrap(e->root);
  int32_t start = e->selectionStart, end = e->selectionEnd;
  if (start == end && !TextStyleIsEmpty(e->typingStyle)) {
    MarkupNode* span = NewMarkupNode(kStyleSpanNode, nullptr, 0);
    if (!span) {
      FreeMarkupNode(node);
      return false;
    }
    MergeNodeStyle(span, e->typingStyle);
    AppendChildNode(span, node);
    node = span;
  }
  HideEditorCaret(e);
  SnapshotEditorUndo(e, 0);
  if (start == end) {
    int32_t offset = 0, length = 0;
    if (parts.selectCaret) PartRange(node, parts.selectCaret, &offset, &length);
    CountTreePositions(node);
    const int32_t size = node->positions;
    int32_t at = start;
    if (!InsertNodeAt(&e->root, &at, &e->context, node, true)) {
      FreeMarkupNode(node);
      ShowEditorCaret(e);
      return false;
    }
    if (parts.selectCaret) {
      FinishEdit(e, kept, at + offset, at + offset + length);
    } else {
      FinishEdit(e, kept, at + size, at + size);
    }
    return true;
  }
  MarkupNode* removed = nullptr;
  if (!DeleteRange(&e->root, &start, &end, &e->context, node, parts.receiving ? &removed : nullptr)) {
    FreeMarkupNode(node);
    ShowEditorCaret(e);
    return false;
  }
  MarkupNode* selected = parts.selectReplace;
  if (parts.receiving && removed) {
    removed = NormalizeMarkup(removed, &e->context.style);
    if (IsInsideFixedPart(parts.receiving) && FindLineStack(removed) == removed) LineStackToRow(&removed);
    ReplaceChildNode(parts.receiving->parent, parts.receiving, removed);
    MarkForNormalize(removed);
    if (selected == parts.receiving) selected = removed;
    FreeMarkupNode(parts.receiving);
  } else {
    FreeMarkupNode(removed);
  }
  int32_t s = 0, n = 0;
  if (selected) {
    PartRange(e->root, selected, &s, &n);
  } else {
    PartRange(e->root, node, &s, &n);
    s += n;
    n = 0;
  }
  FinishEdit(e, kept, s, s + n);
  return true;
}

/* Inserts a text run of the (valid UTF-8) text at the selection. */
bool InsertTextRun(MarkupEditor* e, std::string_view text) {
  if (text.empty()) return true;
  return InsertNodeAtSelection(e, NewTextRun(text), {});
}

/* Cuts the range out as one edit; the removed text in *removed when asked. False (and a beep) on failure. */
bool DeleteEditorRange(MarkupEditor* e, int32_t start, int32_t end, MarkupNode** removed) {
  if (removed) *removed = nullptr;
  if (!e->root || start == end) return false;
  const KeptWrap kept = KeepWrap(e->root);
  HideEditorCaret(e);
  SnapshotEditorUndo(e, 0);
  FillTextStyle(&e->typingStyle, 0);
  if (!DeleteRange(&e->root, &start, &end, &e->context, nullptr, removed)) {
    AlertBeep();
    ShowEditorCaret(e);
    return false;
  }
  FinishEdit(e, kept, start, start);
  return true;
}

/* Deletes the selection when it is a range; true when there is no range left. */
bool DeleteSelection(MarkupEditor* e) {
  if (e->selectionStart == e->selectionEnd) return true;
  return DeleteEditorRange(e, e->selectionStart, e->selectionEnd, nullptr);
}

/* Breaks the line at the caret; the caret moves one position on. */
bool BreakLine(MarkupEditor* e, bool insideStructures) {
  const KeptWrap kept = KeepWrap(e->root);
  HideEditorCaret(e);
  SnapshotEditorUndo(e, 0);
  const int32_t at = e->selectionStart;
  if (!InsertLineBreak(&e->root, at, &e->context, insideStructures)) {
    ShowEditorCaret(e);
    return false;
  }
  FinishEdit(e, kept, at + 1, at + 1);
  return true;
}

/* A new structure of the kind from its template, its parts in *parts; null when memory is short. */
MarkupNode* NewStructure(int32_t kind, TemplateParts* parts) {
  *parts = {};
  const NodeKind* k = GetNodeKind(kind);
  if (!k || !k->newTemplate) return nullptr;
  MarkupNode *first = nullptr, *second = nullptr, *select = nullptr;
  MarkupNode* node = k->newTemplate(&first, &second, &select);
  if (node) *parts = {first, second, select};
  return node;
}

/* The caret line's middle at a position. */
TextPoint CaretMiddle(MarkupEditor* e, int32_t position) {
  TextPoint top{}, bottom{};
  CaretRectAt(e->root, &e->context, position, &top, &bottom);
  return {(top.x + bottom.x) / 2, (top.y + bottom.y) / 2};
}

/*
** Up and down: from the remembered column, or the middle of the caret
** line at the moving end, the point steps 2 pixels at a time and is hit
** tested until the position changes or the point leaves the tree's box;
** failing that, 0 or the end.
*/
int32_t VerticalTarget(MarkupEditor* e, bool down) {
  const int32_t from = MovingEnd(e);
  TextPoint p = CaretMiddle(e, from);
  if (e->columnValid) p.x = e->columnX;
  e->columnX = p.x;
  e->columnValid = 1;
  const int32_t top = e->context.penY - e->root->ascent;
  const int32_t bottom = e->context.penY + e->root->descent;
  for (;;) {
    p.y += down ? kCaretStepPixels : -kCaretStepPixels;
    if (p.y < top || p.y >= bottom) break;
    int32_t position = 0;
    PositionAtPoint(e->root, &e->context, p, &position, nullptr);
    if (position != from) {
      e->columnPosition = position;
      return position;
    }
  }
  return down ? TreePositions(e) : 0;
}

/* Moves the moving end (with shift) or places a caret. */
void MoveTo(MarkupEditor* e, int32_t position, bool shift) {
  if (shift) {
    ExtendSelectionTo(e, position);
  } else {
    e->anchorAtStart = 1;
    SetEditorSelection(e, position, position);
  }
}

bool AlignLines(MarkupEditor* e, int32_t alignment) {
  const KeptWrap kept = KeepWrap(e->root);
  SnapshotEditorUndo(e, 0);
  if (!SetLineAlignmentInRange(e->root, &e->context, e->selectionStart, e->selectionEnd, alignment)) return false;
  HideEditorCaret(e);
  FinishEdit(e, kept, e->selectionStart, e->selectionEnd);
  return true;
}

/* A control character other than a line break or a tab: never put into a text run. */
bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

/* The code point of the UTF-8 sequence at the start of valid text, and its length. */
uint32_t DecodeAt(std::string_view text, size_t* length) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  *length = std::max<size_t>(1, Utf8SequenceLength(text));
  switch (*length) {
    case 1: return p[0];
    case 2: return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    case 3: return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    default: return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
  }
}

void CutSelectionToText(MarkupEditor* e, bool cut, char** markup, size_t* markupLength, char** plain,
                        size_t* plainLength) {
  *markup = *plain = nullptr;
  *markupLength = *plainLength = 0;
  if (!e || !e->root || e->selectionStart == e->selectionEnd) return;
  SettleTree(e, KeepWrap(e->root));
  MarkupNode* removed = nullptr;
  bool done = false;
  if (cut) {
    done = DeleteEditorRange(e, e->selectionStart, e->selectionEnd, &removed);
  } else if (MarkupNode* copy = DuplicateSubtree(e->root)) {
    int32_t start = e->selectionStart, end = e->selectionEnd;
    done = DeleteRange(&copy, &start, &end, &e->context, nullptr, &removed);
    FreeMarkupNode(copy);
  }
  if (done && removed) removed = NormalizeMarkup(removed, &e->context.style);
  if (done && removed) {
    *markup = WriteToBlock(removed, 0, markupLength);
    *plain = *markup ? WriteToBlock(removed, kWritePlainText, plainLength) : nullptr;
  }
  FreeMarkupNode(removed);
  if (!*markup || !*plain) {
    EngineFree(*markup);
    EngineFree(*plain);
    *markup = *plain = nullptr;
    *markupLength = *plainLength = 0;
    AlertBeep();
  }
}

}  // namespace

// --- Keys ------------------------------------------------------------------------------------

bool EditorKey(MarkupEditor* e, int32_t code, bool shift) {
  if (!e || !e->root) return false;
  if (code != kEditorKeyUp && code != kEditorKeyDown) e->columnValid = 0;
  const int32_t n = TreePositions(e);
  const int32_t s = e->selectionStart, end = e->selectionEnd;
  if (code >= kEditorKeySymbol && code < kEditorKeySymbol + 0x800) {
    if (!InsertNodeAtSelection(e, NewSymbolNode(code - kEditorKeySymbol), {})) AlertBeep();
    return true;
  }
  if (code >= kEditorKeyFraction && code <= kEditorKeySubscript) {
    TemplateParts parts;
    MarkupNode* node = NewStructure(kStructureKeys[code - kEditorKeyFraction].kind, &parts);
    if (!InsertNodeAtSelection(e, node, parts)) AlertBeep();
    return true;
  }
  if (code >= kEditorKeyAlignLeft && code <= kEditorKeyAlignCentre2) {
    if (!AlignLines(e, kKeyAlignment[code - kEditorKeyAlignLeft])) AlertBeep();
    return true;
  }
  switch (code) {
    case kEditorKeyLeft:
    case kEditorKeyRight: {
      const int32_t step = code == kEditorKeyLeft ? -1 : 1;
      if (shift) {
        ExtendSelectionTo(e, std::clamp(MovingEnd(e) + step, 0, n));
      } else if (s != end) {
        MoveTo(e, code == kEditorKeyLeft ? s : end, false);
      } else {
        MoveTo(e, std::clamp(s + step, 0, n), false);
      }
      return true;
    }
    case kEditorKeyUp:
    case kEditorKeyDown:
      MoveTo(e, VerticalTarget(e, code == kEditorKeyDown), shift);
      return true;
    case kEditorKeyBackspace:
      if (s != end) {
        DeleteEditorRange(e, s, end, nullptr);
      } else if (s > 0) {
        DeleteEditorRange(e, s - 1, s, nullptr);
      }
      return true;
    case kEditorKeyDelete:
      if (s != end) {
        DeleteEditorRange(e, s, end, nullptr);
      } else if (s < n) {
        DeleteEditorRange(e, s, s + 1, nullptr);
      }
      return true;
    case kEditorKeyEnter: {
      const TextStyle before = e->currentStyle;
      if (!DeleteSelection(e) || !BreakLine(e, shift)) {
        AlertBeep();
        return true;
      }
      if (e->styleChanged) {
        e->typingStyle = before;
        NotifyEditorStyle(e);
      }
      return true;
    }
    case kEditorKeySelectAll:
      EditorSelectAll(e);
      return true;
    case kEditorKeyHome:
    case kEditorKeyEnd:
      MoveTo(e, code == kEditorKeyHome ? 0 : n, shift);
      return true;
    default:
      return false;
  }
}

// --- Text and pasting -----------------------------------------------------------------------

bool EditorInsertText(MarkupEditor* e, const char* text, size_t length) {
  if (!e || !e->root || !text) return false;
  std::string_view bytes(text, length);
  bytes = bytes.substr(0, bytes.find('\0'));
  if (bytes.empty()) return true;
  // One valid UTF-8 copy, then the segments between line breaks with the control characters left out.
  const size_t n = Utf8FromMixedLength(bytes);
  auto* utf8 = static_cast<char*>(EngineAlloc(2 * n + 1, 0));
  if (!utf8) return false;
  char* segment = utf8 + n;
  Utf8FromMixed(bytes, utf8);
  const std::string_view all(utf8, n);
  size_t kept = 0;
  bool ok = true;
  for (size_t i = 0; i < n && ok;) {
    size_t k = 0;
    const uint32_t cp = DecodeAt(all.substr(i), &k);
    if (cp == '\r' || cp == '\n') {
      ok = InsertTextRun(e, std::string_view(segment, kept));
      kept = 0;
      if (ok && DeleteSelection(e) && !BreakLine(e, false)) ok = InsertTextRun(e, " ");
      const char pair = cp == '\r' ? '\n' : '\r';
      i += (i + 1 < n && all[i + 1] == pair) ? 2 : 1;
      continue;
    }
    if (cp == '\t') {
      segment[kept++] = ' ';
    } else if (!IsControl(cp)) {
      std::memcpy(segment + kept, utf8 + i, k);
      kept += k;
    }
    i += k;
  }
  if (ok) ok = InsertTextRun(e, std::string_view(segment, kept));
  EngineFree(utf8);
  return ok;
}

void EditorPaste(MarkupEditor* e, const char* data, size_t length, bool markup) {
  if (!e || !e->root) return;
  std::string_view bytes(data ? data : "", data ? length : 0);
  bytes = bytes.substr(0, bytes.find('\0'));
  if (bytes.empty()) {
    AlertBeep();
    return;
  }
  if (!markup) {
    const int32_t before = TreePositions(e) - (e->selectionEnd - e->selectionStart);
    if (!EditorInsertText(e, bytes.data(), bytes.size()) || TreePositions(e) == before) AlertBeep();
    return;
  }
  MarkupNode* tree = nullptr;
  const ParseOptions options = {};
  const int32_t r = ParseMarkup(&tree, bytes, &options);
  if ((r != kParseOk && r != kParseRecovered) || !tree) {
    AlertBeep();
    return;
  }
  MeasureMarkup(tree, &e->context);
  tree = NormalizeMarkup(tree, &e->context.style);
  CountTreePositions(tree);
  if (tree->positions == 0 || !InsertNodeAtSelection(e, tree, {})) {
    if (tree->positions == 0) FreeMarkupNode(tree);
    AlertBeep();
  }
}

void EditorClear(MarkupEditor* e) {
  if (e) DeleteSelection(e);
}

// --- Cut and copy ---------------------------------------------------------------------------

void EditorCut(MarkupEditor* e, char** markup, size_t* markupLength, char** plain, size_t* plainLength) {
  CutSelectionToText(e, true, markup, markupLength, plain, plainLength);
}

void EditorCopy(MarkupEditor* e, char** markup, size_t* markupLength, char** plain, size_t* plainLength) {
  CutSelectionToText(e, false, markup, markupLength, plain, plainLength);
}

// --- Styles ---------------------------------------------------------------------------------

void EditorApplyStyle(MarkupEditor* e, const TextStyle& style) {
  if (!e || !e->root) return;
  if (e->selectionStart == e->selectionEnd) {
    OverlayTextStyle(&e->typingStyle, style);
    NotifyEditorStyle(e);
    return;
  }
  const KeptWrap kept = KeepWrap(e->root);
  SnapshotEditorUndo(e, 0);
  if (!ApplyStyleToRange(&e->root, &e->context, e->selectionStart, e->selectionEnd, style)) AlertBeep();
  FinishEdit(e, kept, e->selectionStart, e->selectionEnd);
}
