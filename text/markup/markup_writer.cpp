// The mark-up writer: a tree back to mark-up or to plain text, counting
// first (an empty buffer) and writing second. Each kind writes what follows
// its tag (WriteAttributes) and its plain-text form (WritePlainText). Also
// plain text to a tree.
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/base/engine_memory.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_language.h"
#include "text/markup/node_kind_ops.h"
#include "text/markup/symbol_words.h"

namespace {

uint16_t FlagsOf(const WriteOptions* o) { return o ? o->flags : 0; }

void WriteChar(MarkupWriteCursor* c, char ch) { WriteMarkupChars(c, std::string_view(&ch, 1)); }

void WritePlain(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  const NodeKind* kind = KindOf(node);
  if (kind && kind->writePlainText) kind->writePlainText(node, c, o);
}

/*
** The line-break records of a wrapping stack of two or more lines with a
** soft break: one record per nonzero break code present, smallest first,
** each next one nested inside the one before.
*/
void WriteBreakRecords(const LineStackNode* stack, MarkupWriteCursor* c) {
  const int32_t lines = ChildCount(stack);
  if (stack->wrapWidth == 0 || lines < 2) return;
  bool present[256] = {};
  for (int32_t i = 0; i < lines; ++i) present[LineBreakCode(stack, i)] = true;
  int32_t records = 0;
  const uint32_t width = static_cast<uint32_t>(stack->wrapWidth);
  for (int32_t code = 1; code < 256; ++code) {
    if (!present[code]) continue;
    const int32_t maskDigits = (lines + 3) / 4;
    const int32_t length = 4 + WriteHex(nullptr, width) + WriteHex(nullptr, static_cast<uint32_t>(code)) + maskDigits;
    WriteMarkupChars(c, "<F1");
    WriteHex(c, static_cast<uint32_t>(length));
    WriteMarkupChars(c, "xx");
    WriteHex(c, width);
    WriteChar(c, 'x');
    WriteHex(c, static_cast<uint32_t>(code));
    WriteChar(c, 'x');
    for (int32_t group = 0; group < maskDigits; ++group) {
      int32_t bits = 0;
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t line = group * 4 + k;
        if (line < lines && LineBreakCode(stack, line) == code) bits |= 8 >> k;
      }
      WriteChar(c, "0123456789ABCDEF"[bits]);
    }
    WriteChar(c, 'x');
    ++records;
  }
  for (int32_t i = 0; i < records; ++i) WriteChar(c, '>');
}

/* Text in the counted form: hex length, "x", the bytes. */
void WriteCountedText(MarkupWriteCursor* c, std::string_view text) {
  WriteHex(c, static_cast<uint32_t>(text.size()));
  WriteChar(c, 'x');
  WriteMarkupChars(c, text);
}

/* A counted text run: "<T", the counted text, ">". */
void WriteRunElement(std::string_view text, MarkupWriteCursor* c) {
  WriteMarkupChars(c, "<T");
  WriteCountedText(c, text);
  WriteChar(c, '>');
}

/*
** The plain text of a structure of two parts (fraction, scripts): before,
** the first part, between, the second part, after.
*/
void TwoPartPlainText(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o,
                      std::string_view before, char between, char after) {
  const MarkupNode* first = node->firstChild;
  WriteMarkupChars(c, before);
  if (first) WritePlain(first, c, o);
  WriteChar(c, between);
  if (first && first->nextSibling) WritePlain(first->nextSibling, c, o);
  WriteChar(c, after);
}

}  // namespace

// --- Cursor and numbers --------------------------------------------------------------

void WriteMarkupChars(MarkupWriteCursor* cursor, std::string_view text) {
  if (!cursor || text.empty()) return;
  if (cursor->buffer && cursor->count < cursor->capacity) {
    const size_t room = cursor->capacity - cursor->count;
    std::memcpy(cursor->buffer + cursor->count, text.data(), std::min(room, text.size()));
  }
  cursor->count += text.size();
}

int32_t WriteHex(MarkupWriteCursor* cursor, uint32_t number) {
  char digits[8];
  int32_t n = 0;
  for (uint32_t v = number; v != 0; v >>= 4) digits[n++] = "0123456789ABCDEF"[v & 0xF];
  std::reverse(digits, digits + n);
  WriteMarkupChars(cursor, std::string_view(digits, static_cast<size_t>(n)));
  return n;
}

// --- The writer ----------------------------------------------------------------------

/*
** Pre-order: a style span under kWriteNoStyleSpans is left out (its children
** in its place); a choice under kWriteShownChoice is its shown alternative,
** or "<0>"; the node callback may write a node itself; otherwise "<", the
** tag (H for a line stack under kWriteStacksAsRows), the attributes, the
** children, the line-break records of a stack, ">".
*/
void WriteMarkupNode(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  const NodeKind* kind = KindOf(node);
  if (!kind) return;
  const uint16_t flags = FlagsOf(o);
  if (flags & kWritePlainText) {
    WritePlain(node, c, o);
    return;
  }
  if (node->kind == kStyleSpanNode && (flags & kWriteNoStyleSpans)) {
    for (const MarkupNode* child = node->firstChild; child; child = child->nextSibling) {
      WriteMarkupNode(child, c, o);
    }
    return;
  }
  if (node->kind == kChoiceNode && (flags & kWriteShownChoice)) {
    const MarkupNode* shown = ShownAlternative(node);
    if (shown) {
      WriteMarkupNode(shown, c, o);
    } else {
      WriteMarkupChars(c, "<0>");
    }
    return;
  }
  if (o && o->writeNode && o->writeNode(node, c, o)) return;
  const bool stackAsRow = node->kind == kLineStackNode && (flags & kWriteStacksAsRows);
  WriteChar(c, '<');
  WriteChar(c, stackAsRow ? 'H' : static_cast<char>(kind->tag));
  if (!stackAsRow && kind->writeAttributes) kind->writeAttributes(node, c, o);
  for (const MarkupNode* child = node->firstChild; child; child = child->nextSibling) {
    if (stackAsRow && child != node->firstChild) WriteMarkupChars(c, "<T1x >");
    WriteMarkupNode(child, c, o);
  }
  if (node->kind == kLineStackNode && !stackAsRow) WriteBreakRecords(AsLineStack(node), c);
  WriteChar(c, '>');
}

size_t WriteMarkup(const MarkupNode* root, std::span<char> buffer, const WriteOptions* options) {
  MarkupWriteCursor c = {buffer.data(), buffer.size(), 0};
  if (root) WriteMarkupNode(root, &c, options);
  return c.count;
}

size_t WriteRunReplacing(const MarkupNode* run, std::string_view substring, const MarkupNode* node,
                         MarkupWriteCursor* cursor, const WriteOptions* options) {
  const size_t start = cursor->count;
  WriteOptions quiet = options ? *options : WriteOptions{};
  quiet.writeNode = nullptr;
  const std::string_view text = NodeTextView(run);
  const size_t at = substring.empty() ? std::string_view::npos : text.find(substring);
  if (at == std::string_view::npos || !node) {
    WriteMarkupNode(run, cursor, &quiet);
    return cursor->count - start;
  }
  WriteMarkupChars(cursor, "<H");
  WriteRunElement(text.substr(0, at), cursor);
  WriteMarkupNode(node, cursor, &quiet);
  WriteRunElement(text.substr(at + substring.size()), cursor);
  WriteChar(cursor, '>');
  return cursor->count - start;
}

// --- Attributes ----------------------------------------------------------------------

void WriteLineStackAttributes(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  const int32_t a = static_cast<const LineStackNode*>(node)->alignment;
  WriteChar(c, a == kLineAlignLeft ? 'L' : a == kLineAlignRight ? 'R' : 'C');
}

void WriteTextRunAttributes(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  WriteCountedText(c, NodeTextView(node));
}

void WriteStyleSpanAttributes(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  const TextStyle& style = static_cast<const StyleSpanNode*>(node)->style;
  for (int32_t field = 0; field < kTextStyleFieldCount; ++field) {
    int32_t value = StyleField(style, field);
    if (value == 0) continue;
    if (field == kStyleFont && o && o->fontNumber) value = o->fontNumber(value, o);
    WriteChar(c, StyleIndexLetter(field));
    WriteHex(c, static_cast<uint32_t>(value));
  }
}

void WriteSymbolAttributes(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  WriteHex(c, static_cast<uint32_t>(static_cast<const SymbolNode*>(node)->code));
}

void WriteChoiceAttributes(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  const auto* choice = static_cast<const ChoiceNode*>(node);
  WriteHex(c, static_cast<uint32_t>(choice->shown));
  if (node->userWord != 0) {
    WriteChar(c, 'x');
    WriteHex(c, static_cast<uint32_t>(node->userWord));
  }
  for (int32_t i = 0; i < choice->count; ++i) WriteMarkupNode(choice->alternatives[i].tree, c, o);
}

/* An extension element that readers skip: one character and no data. */
void WriteSkippedAttributes(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  WriteChar(c, '0');
}

// --- Plain text ----------------------------------------------------------------------

void ChildrenPlainText(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  for (const MarkupNode* child = node->firstChild; child; child = child->nextSibling) WritePlain(child, c, o);
}

/*
** Lines separated by the ending line's break code as a character when the
** stack wraps (nothing for code 1, which stands for no character), else by a
** blank under kWriteStacksAsRows, else by CR LF.
*/
void LineStackPlainText(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  int32_t i = 0;
  for (const MarkupNode* line = node->firstChild; line; line = line->nextSibling, ++i) {
    if (line != node->firstChild) {
      const uint8_t code = LineBreakCode(node, i - 1);
      if (code == 0) {
        WriteMarkupChars(c, FlagsOf(o) & kWriteStacksAsRows ? " " : "\r\n");
      } else {
        char utf8[4];
        WriteMarkupChars(c, std::string_view(utf8, static_cast<size_t>(BreakCodeText(code, utf8))));
      }
    }
    WritePlain(line, c, o);
  }
}

void GroupPlainText(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  const char* open = "(";
  const char* close = ")";
  switch (node->kind) {
    case kBracketNode: open = "[", close = "]"; break;
    case kBraceNode: open = "{", close = "}"; break;
    case kAbsNode: open = "|", close = "|"; break;
    case kRootNode: open = "sqrt("; break;
    default: break;
  }
  WriteMarkupChars(c, open);
  ChildrenPlainText(node, c, o);
  WriteMarkupChars(c, close);
}

void FractionPlainText(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  TwoPartPlainText(node, c, o, "(", '/', ')');
}

void SuperscriptPlainText(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  TwoPartPlainText(node, c, o, "(", '^', ')');
}

void SubscriptPlainText(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  TwoPartPlainText(node, c, o, "", '[', ']');
}

void TextRunPlainText(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  WriteMarkupChars(c, NodeTextView(node));
}

void SymbolPlainText(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  SymbolCodeWord(static_cast<const SymbolNode*>(node)->code, c);
}

void ChoicePlainText(const MarkupNode* node, MarkupWriteCursor* c, const WriteOptions* o) {
  if (const MarkupNode* shown = ShownAlternative(node)) WritePlain(shown, c, o);
}

// --- Plain text to a tree --------------------------------------------------------------

namespace {

bool IsBreak(char ch) { return ch == '\r' || ch == '\n'; }

/* The length of the line break at i (CR LF and LF CR are one). */
size_t BreakLength(std::string_view text, size_t i) {
  if (i + 1 < text.size() && IsBreak(text[i + 1]) && text[i + 1] != text[i]) return 2;
  return 1;
}

/* A text run of the bytes (NULs dropped, bytes that are not UTF-8 read as Windows-1252); null when memory is short. */
MarkupNode* NewRunOf(std::string_view bytes) {
  MarkupNode* run = NewMarkupNode(kTextRunNode, nullptr, 0);
  if (!run || bytes.empty()) return run;
  if (!SetNodeTextFromMixed(run, bytes, true)) {
    FreeMarkupNode(run);
    return nullptr;
  }
  return run;
}

}  // namespace

MarkupNode* PlainTextToMarkup(const char* chars, size_t length, bool keepLines) {
  const std::string_view text(chars ? chars : "", chars ? length : 0);
  size_t firstBreak = 0;
  while (firstBreak < text.size() && !IsBreak(text[firstBreak])) ++firstBreak;
  if (firstBreak == text.size()) return NewRunOf(text);
  if (!keepLines) {
    char* joined = static_cast<char*>(EngineAlloc(text.size(), 0));
    if (!joined) return nullptr;
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
      if (IsBreak(text[i])) {
        joined[n++] = ' ';
        i += BreakLength(text, i);
      } else {
        joined[n++] = text[i++];
      }
    }
    MarkupNode* run = NewRunOf(std::string_view(joined, n));
    EngineFree(joined);
    return run;
  }
  MarkupNode* stack = NewMarkupNode(kLineStackNode, nullptr, 0);
  if (!stack) return nullptr;
  static_cast<LineStackNode*>(stack)->alignment = kLineAlignLeft;
  MarkupNode* tail = nullptr;
  auto addLine = [&](MarkupNode* line) {
    if (line) LinkAtTail(stack, &tail, line);
    return line != nullptr;
  };
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    if (!IsBreak(text[i])) {
      ++i;
      continue;
    }
    const std::string_view line = text.substr(start, i - start);
    if (!addLine(line.empty() ? NewMarkupNode(kEmptyNode, nullptr, 0) : NewRunOf(line))) {
      FreeMarkupNode(stack);
      return nullptr;
    }
    i += BreakLength(text, i);
    start = i;
  }
  if (start < text.size() && !addLine(NewRunOf(text.substr(start)))) {
    FreeMarkupNode(stack);
    return nullptr;
  }
  return stack;
}
