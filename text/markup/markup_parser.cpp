// The mark-up parser: text to a MarkupNode tree. Each kind's content is read
// by its Parse operation; the element frame ("<", tag, content, ">") and the
// child loops are here.
//
// The text comes from outside (documents, the clipboard): every length is
// checked against what remains, nesting is bounded (kMaxMarkupDepth, counted
// on the tree that results), structures must have exactly their parts, and
// anything else is a syntax error. Partly built trees are freed on failure.
#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "text/charsets/charset_tables.h"
#include "text/charsets/windows1252.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
#include "text/markup/node_kind_ops.h"

namespace {

// The largest text size a style may ask for, in points.
constexpr int32_t kMaxStyleSize = 999;
// The largest colour field (component 255 + 1).
constexpr int32_t kMaxColourField = 256;
// Symbol codes beyond the drawn signs are kept as a code drawn as "?".
constexpr int32_t kUnknownSymbolCode = 255;
constexpr int32_t kLastSymbolCode = 258;
// Break codes are single characters.
constexpr uint32_t kLastBreakCode = 255;
// Room for break codes: at least this many.
constexpr int32_t kMinBreakCodes = 32;

bool AtEnd(const MarkupParseCursor* c) { return c->at >= c->end; }
int Peek(const MarkupParseCursor* c) { return AtEnd(c) ? -1 : static_cast<unsigned char>(*c->at); }
size_t Remaining(const MarkupParseCursor* c) { return static_cast<size_t>(c->end - c->at); }

bool Take(MarkupParseCursor* c, char ch) {
  if (Peek(c) != static_cast<unsigned char>(ch)) return false;
  ++c->at;
  return true;
}

int HexValue(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

bool StartsRecord(const MarkupParseCursor* c) {
  return Remaining(c) >= 3 && c->at[0] == '<' && c->at[1] == 'F' && c->at[2] == '1';
}

int32_t Worse(int32_t a, int32_t b) { return a > b ? a : b; }

/*
** Links a parsed node after the parent's last child (unless a placeholder's
** callback already linked what it built); tail tracks the last child.
** Answers how many children were added.
*/
int32_t LinkChild(MarkupNode* parent, MarkupNode** tail, MarkupNode* child) {
  if (child && !child->parent) {
    child->parent = parent;
    child->nextSibling = nullptr;
    if (*tail) {
      (*tail)->nextSibling = child;
    } else {
      parent->firstChild = child;
    }
  }
  int32_t added = 0;
  MarkupNode* next = *tail ? (*tail)->nextSibling : parent->firstChild;
  while (next) {
    *tail = next;
    ++added;
    next = next->nextSibling;
  }
  return added;
}

// Restores the cursor's depth when a reader leaves, however it leaves.
class DepthScope {
 public:
  explicit DepthScope(MarkupParseCursor* c) : c_(c), saved_(c->depth) { ++c->depth; }
  ~DepthScope() { c_->depth = saved_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  MarkupParseCursor* c_;
  int32_t saved_;
};

/* Frees a parsed node unless it is already linked under a parent (which owns it then). */
void FreeUnlinked(MarkupNode* node) {
  if (node && !node->parent) FreeMarkupNode(node);
}

/*
** Parses one element: "<", a tag, the kind's content, ">". *out is the node
** made (without parent), or null when a placeholder's callback built what
** stands for it under the parent. Sets cursor->height to the height of the
** resulting subtree and refuses a tree deeper than kMaxMarkupDepth.
*/
int32_t ParseElement(MarkupNode** out, MarkupParseCursor* c, MarkupNode* parent, const ParseOptions* o) {
  *out = nullptr;
  if (c->depth >= kMaxMarkupDepth) return kParseSyntaxError;
  if (!Take(c, '<') || AtEnd(c)) return kParseSyntaxError;
  const int32_t kind = NodeKindOfTag(*c->at++);
  const NodeKind* k = GetNodeKind(kind);
  if (!k || !k->parse) return kParseSyntaxError;
  int32_t r;
  {
    DepthScope scope(c);
    c->height = 1;
    r = k->parse(kind, out, c, parent, o);
    if (r < kParseOutOfMemory && c->depth + c->height - 1 > kMaxMarkupDepth) r = kParseSyntaxError;
  }
  if (r < kParseOutOfMemory && !Take(c, '>')) r = kParseSyntaxError;
  if (r >= kParseOutOfMemory) {
    FreeUnlinked(*out);
    *out = nullptr;
  }
  return r;
}

/*
** Parses child elements under node (which has none yet) while the next
** character is "<". Answers the worst result (a 2 or 3 at once), the number
** of children and the tallest child's height.
*/
int32_t ParseChildren(MarkupNode* node, MarkupParseCursor* c, const ParseOptions* o, int32_t* count,
                      int32_t* tallest) {
  int32_t result = kParseOk;
  MarkupNode* tail = nullptr;
  *count = 0;
  *tallest = 0;
  while (Peek(c) == '<') {
    MarkupNode* child = nullptr;
    const int32_t r = ParseElement(&child, c, node, o);
    if (r >= kParseOutOfMemory) return r;
    result = Worse(result, r);
    *count += LinkChild(node, &tail, child);
    *tallest = std::max(*tallest, c->height);
  }
  return result;
}

/* The number of parts a structure must have; 0 for any number. */
int32_t ExpectedParts(int32_t kind) {
  switch (kind) {
    case kParenNode:
    case kBracketNode:
    case kBraceNode:
    case kAbsNode:
    case kRootNode: return 1;
    case kFractionNode:
    case kSuperscriptNode:
    case kSubscriptNode: return 2;
    default: return 0;
  }
}

/* A style value read from the text, clamped into what its field can mean. */
int16_t ClampStyleValue(int32_t field, uint32_t value, bool* clamped) {
  uint32_t limit = 32767;
  if (field == kStyleSize) limit = kMaxStyleSize;
  if (field >= kStyleRed && field <= kStyleBlue) limit = kMaxColourField;
  if (value > limit) {
    *clamped = true;
    value = limit;
  }
  return static_cast<int16_t>(value);
}

/*
** Stores run text, converting bytes that are not UTF-8 as Windows-1252, or
** every byte from the Macintosh character set; answers the result.
*/
int32_t StoreRunText(MarkupNode* run, std::string_view text, const ParseOptions* o) {
  if (text.empty()) return kParseOk;
  if (o && (o->flags & kParseMacintoshText)) {
    const size_t n = DecodeMacText(text, nullptr);
    if (n > static_cast<size_t>(INT32_MAX)) return kParseOutOfMemory;
    auto* decoded = static_cast<char*>(EngineAlloc(n + 1, 0));
    if (!decoded) return kParseOutOfMemory;
    DecodeMacText(text, decoded);
    const bool stored = SetNodeText(run, decoded, static_cast<int32_t>(n));
    EngineFree(decoded);
    return stored ? kParseOk : kParseOutOfMemory;
  }
  if (IsValidUtf8(text)) {
    return SetNodeTextCompact(run, text.data(), static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)))
               ? kParseOk
               : kParseOutOfMemory;
  }
  return SetNodeTextFromMixed(run, text, false) ? kParseRecovered : kParseOutOfMemory;
}

/* Steps over the hex digits at the cursor; answers where they began. */
const char* SkipHexDigits(MarkupParseCursor* c) {
  const char* start = c->at;
  while (HexValue(Peek(c)) >= 0) ++c->at;
  return start;
}

/*
** Reads the characters after the opening character at the cursor up to the
** closing one, and steps past it; *text is the characters between. False
** when the closing character does not follow.
*/
bool ReadEnclosed(MarkupParseCursor* c, char close, std::string_view* text) {
  ++c->at;
  const void* found = std::memchr(c->at, close, Remaining(c));
  if (!found) return false;
  const char* stop = static_cast<const char*>(found);
  *text = std::string_view(c->at, static_cast<size_t>(stop - c->at));
  c->at = stop + 1;
  return true;
}

/* Reads a hex length, "x" and that many bytes; *text is the bytes. False when the "x" is missing or the length runs past the text. */
bool ReadCounted(MarkupParseCursor* c, std::string_view* text) {
  const uint32_t length = ReadHex(c);
  if (!Take(c, 'x') || length > Remaining(c)) return false;
  *text = std::string_view(c->at, length);
  c->at += length;
  return true;
}

/*
** Reads a text given either between quotes (' or ") or in the counted form;
** *text is the bytes. 3 when the quote is not closed, the "x" is missing or
** the length runs past the text.
*/
int32_t ReadCountedText(MarkupParseCursor* c, std::string_view* text) {
  const int q = Peek(c);
  const bool read = q == '\'' || q == '"' ? ReadEnclosed(c, static_cast<char>(q), text) : ReadCounted(c, text);
  return read ? kParseOk : kParseSyntaxError;
}

// --- Line-break records of line stacks ---------------------------------------------

struct RecordTarget {
  LineStackNode* stack;
  int32_t lines;   // lines read so far
  bool apply;      // false: read for syntax only
  bool keepWidth;
};

/*
** Reads "<F1" L "x" ... "x" W "x" C "x" mask "x" [nested record] ">". The
** fields lie in the L data bytes after the first "x" and must end exactly
** there; the byte after them must be "<" or ">". W and C must be nonzero and
** C a single character. Mask digits cover the lines four at a time, first
** line in the high bit; bits past the last line are ignored.
*/
int32_t ParseBreakRecord(MarkupParseCursor* c, const RecordTarget& target, bool outermost) {
  if (c->depth >= kMaxMarkupDepth) return kParseSyntaxError;
  c->at += 3;  // "<F1"
  DepthScope scope(c);
  std::string_view data;
  if (!ReadCounted(c, &data)) return kParseSyntaxError;
  const char* textEnd = c->end;
  c->at = data.data();
  c->end = data.data() + data.size();
  const void* second = std::memchr(c->at, 'x', Remaining(c));
  int32_t r = kParseSyntaxError;
  uint32_t width = 0, code = 0;
  const char* maskStart = nullptr;
  const char* maskEnd = nullptr;
  if (second) {
    c->at = static_cast<const char*>(second) + 1;
    width = ReadHex(c);
    if (Take(c, 'x')) {
      code = ReadHex(c);
      if (Take(c, 'x')) {
        maskStart = SkipHexDigits(c);
        maskEnd = c->at;
        if (Take(c, 'x') && AtEnd(c)) r = kParseOk;
      }
    }
  }
  c->end = textEnd;
  if (r != kParseOk || width == 0 || code == 0 || code > kLastBreakCode) return kParseSyntaxError;
  if (Peek(c) != '<' && Peek(c) != '>') return kParseSyntaxError;

  LineStackNode* stack = target.stack;
  if (target.apply) {
    if (outermost) {
      const int32_t room = std::max(target.lines, kMinBreakCodes);
      stack->breakCodes = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(room), kAllocZeroFill));
      if (!stack->breakCodes) return kParseOutOfMemory;
      stack->codeCapacity = room;
      stack->codeCount = target.lines;
      const auto stored = static_cast<int32_t>(width);
      stack->wrapWidth = target.keepWidth ? (stored > 0 ? stored : -1) : -1;
    }
    const int64_t digits = maskEnd - maskStart;
    for (int32_t line = 0; line < target.lines && line / 4 < digits; ++line) {
      const int bits = HexValue(static_cast<unsigned char>(maskStart[line / 4]));
      if (bits & (8 >> (line % 4))) stack->breakCodes[line] = static_cast<uint8_t>(code);
    }
  }
  int32_t nested = 0;
  while (Peek(c) == '<') {
    if (!StartsRecord(c)) return kParseSyntaxError;
    r = ParseBreakRecord(c, target, false);
    if (r != kParseOk) return r;
    nested = std::max(nested, c->height);
  }
  if (!Take(c, '>')) return kParseSyntaxError;
  c->height = nested + 1;
  return kParseOk;
}

}  // namespace

// --- Numbers ---------------------------------------------------------------------

uint32_t ReadHex(MarkupParseCursor* c) {
  uint32_t value = 0;
  for (int d; (d = HexValue(Peek(c))) >= 0; ++c->at) value = value << 4 | static_cast<uint32_t>(d);
  return value;
}

// --- Entry points ------------------------------------------------------------------

int32_t EmitPlaceholderNode(MarkupNode* node, MarkupNode* parent, MarkupNode** out) {
  if (!node) return kParseOutOfMemory;
  if (parent && !node->parent) AppendChildNode(parent, node);
  *out = node;
  return kParseOk;
}

int32_t ParseMarkup(MarkupNode** root, std::string_view text, const ParseOptions* options) {
  *root = nullptr;
  MarkupParseCursor c = {text.data(), text.data() + text.size(), 0, 0};
  MarkupNode* node = nullptr;
  const int32_t r = ParseElement(&node, &c, nullptr, options);
  if (r >= kParseOutOfMemory) return r;
  if (!node) return kParseSyntaxError;
  *root = node;
  return r;
}

int32_t ParseMarkupElement(MarkupNode** node, MarkupParseCursor* cursor, MarkupNode* parent,
                           const ParseOptions* options) {
  const int32_t r = ParseElement(node, cursor, parent, options);
  if (r < kParseOutOfMemory && *node && parent && !(*node)->parent) AppendChildNode(parent, *node);
  return r;
}

// --- The kinds' content readers -------------------------------------------------------

/* Rows, groups, the radical, fractions and scripts: child elements, exactly as many as the structure has parts. */
int32_t ParseContent(int32_t kind, MarkupNode** out, MarkupParseCursor* c, MarkupNode* parent,
                     const ParseOptions* o) {
  MarkupNode* node = NewMarkupNode(kind, nullptr, 0);
  if (!node) return kParseOutOfMemory;
  int32_t count = 0, tallest = 0;
  const int32_t r = ParseChildren(node, c, o, &count, &tallest);
  const int32_t expected = ExpectedParts(kind);
  if (r >= kParseOutOfMemory || (expected != 0 && count != expected)) {
    FreeMarkupNode(node);
    return r >= kParseOutOfMemory ? r : kParseSyntaxError;
  }
  c->height = tallest + 1;
  *out = node;
  return r;
}

/*
** An alignment letter (L, C, R; any other is centred with result 1), then the
** lines, and at most one line-break record (an element starting "<F1"). A
** stack read with a record gets the stored wrap width with kParseKeepWrapWidth,
** else -1 (fit to the widest line).
*/
int32_t ParseLineStack(int32_t kind, MarkupNode** out, MarkupParseCursor* c, MarkupNode* parent,
                       const ParseOptions* o) {
  if (AtEnd(c)) return kParseSyntaxError;
  const char letter = *c->at++;
  int32_t result = kParseOk;
  int32_t alignment = kLineAlignCentre;
  if (letter == 'L') {
    alignment = kLineAlignLeft;
  } else if (letter == 'R') {
    alignment = kLineAlignRight;
  } else if (letter != 'C') {
    result = kParseRecovered;
  }
  MarkupNode* node = NewMarkupNode(kLineStackNode, nullptr, 0);
  if (!node) return kParseOutOfMemory;
  auto* stack = static_cast<LineStackNode*>(node);
  stack->alignment = alignment;
  const uint16_t flags = o ? o->flags : 0;
  MarkupNode* tail = nullptr;
  int32_t lines = 0, tallest = 0;
  bool recordSeen = false;
  while (Peek(c) == '<') {
    int32_t r;
    if (StartsRecord(c)) {
      if (recordSeen) {
        r = kParseSyntaxError;
      } else {
        recordSeen = true;
        const RecordTarget target = {stack, lines, (flags & kParseIgnoreLineBreaks) == 0,
                                     (flags & kParseKeepWrapWidth) != 0};
        r = ParseBreakRecord(c, target, true);
      }
    } else {
      MarkupNode* line = nullptr;
      r = ParseElement(&line, c, node, o);
      if (r < kParseOutOfMemory) lines += LinkChild(node, &tail, line);
    }
    if (r >= kParseOutOfMemory) {
      FreeMarkupNode(node);
      return r;
    }
    result = Worse(result, r);
    tallest = std::max(tallest, c->height);
  }
  if (lines == 0) {
    FreeMarkupNode(node);
    return kParseSyntaxError;
  }
  c->height = tallest + 1;
  *out = node;
  return result;
}

/*
** Attribute pairs (style letter, hex value) until "<" or ">", then the child.
** Unknown letters are read and dropped; values are clamped into their field's
** range. Several children are put in a row inside the span.
*/
int32_t ParseStyleSpan(int32_t kind, MarkupNode** out, MarkupParseCursor* c, MarkupNode* parent,
                       const ParseOptions* o) {
  MarkupNode* node = NewMarkupNode(kStyleSpanNode, nullptr, 0);
  if (!node) return kParseOutOfMemory;
  auto* span = static_cast<StyleSpanNode*>(node);
  bool clamped = false;
  while (!AtEnd(c) && Peek(c) != '<' && Peek(c) != '>') {
    const char letter = *c->at++;
    uint32_t value = ReadHex(c);
    const int32_t field = StyleLetterIndex(letter);
    if (field >= kTextStyleFieldCount) continue;
    if (field == kStyleFont && o && o->fontNumber) {
      value = static_cast<uint32_t>(std::max(0, o->fontNumber(static_cast<int32_t>(value), o)));
    }
    SetStyleField(&span->style, field, ClampStyleValue(field, value, &clamped));
  }
  int32_t count = 0, tallest = 0;
  int32_t r = ParseChildren(node, c, o, &count, &tallest);
  if (r < kParseOutOfMemory && count == 0) r = kParseSyntaxError;
  if (r < kParseOutOfMemory && count > 1) {
    MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
    if (!row) {
      r = kParseOutOfMemory;
    } else {
      row->firstChild = node->firstChild;
      for (MarkupNode* child = row->firstChild; child; child = child->nextSibling) child->parent = row;
      node->firstChild = nullptr;
      AppendChildNode(node, row);
      ++tallest;
    }
  }
  if (r >= kParseOutOfMemory) {
    FreeMarkupNode(node);
    return r;
  }
  c->height = tallest + 1;
  *out = node;
  return Worse(r, clamped ? kParseRecovered : kParseOk);
}

/* Quoted characters or the counted form; no NUL. Bytes that are not UTF-8 are read as Windows-1252. */
int32_t ParseTextRun(int32_t kind, MarkupNode** out, MarkupParseCursor* c, MarkupNode* parent,
                     const ParseOptions* o) {
  std::string_view text;
  if (ReadCountedText(c, &text) != kParseOk) return kParseSyntaxError;
  if (text.find('\0') != std::string_view::npos) return kParseSyntaxError;
  MarkupNode* node = NewMarkupNode(kTextRunNode, nullptr, 0);
  if (!node) return kParseOutOfMemory;
  const int32_t r = StoreRunText(node, text, o);
  if (r >= kParseOutOfMemory) {
    FreeMarkupNode(node);
    return r;
  }
  *out = node;
  return r;
}

/* The hex code; a code beyond the drawn signs is kept as one drawn as "?". */
int32_t ParseSymbol(int32_t kind, MarkupNode** out, MarkupParseCursor* c, MarkupNode* parent,
                    const ParseOptions* o) {
  const uint32_t code = ReadHex(c);
  MarkupNode* node = NewMarkupNode(kSymbolNode, nullptr, 0);
  if (!node) return kParseOutOfMemory;
  const bool known = code <= static_cast<uint32_t>(kLastSymbolCode);
  static_cast<SymbolNode*>(node)->code = known ? static_cast<int32_t>(code) : kUnknownSymbolCode;
  *out = node;
  return known ? kParseOk : kParseRecovered;
}

int32_t ParseEmpty(int32_t kind, MarkupNode** out, MarkupParseCursor* c, MarkupNode* parent,
                   const ParseOptions* o) {
  *out = NewMarkupNode(kEmptyNode, nullptr, 0);
  return *out ? kParseOk : kParseOutOfMemory;
}

/*
** The name: nothing (">" follows), quoted, in square brackets, a hex length
** with "x" and that many bytes, or one character. The callback builds what
** stands for it; without one an EmptyNode does, with result 1.
*/
int32_t ParsePlaceholder(int32_t kind, MarkupNode** out, MarkupParseCursor* c, MarkupNode* parent,
                         const ParseOptions* o) {
  if (AtEnd(c)) return kParseSyntaxError;
  std::string_view name;
  const int first = Peek(c);
  if (first == '>') {
    name = {};
  } else if (first == '\'' || first == '"') {
    if (ReadCountedText(c, &name) != kParseOk) return kParseSyntaxError;
  } else if (first == '[') {
    if (!ReadEnclosed(c, ']', &name)) return kParseSyntaxError;
  } else {
    const char* digits = SkipHexDigits(c);
    const bool counted = c->at > digits && Peek(c) == 'x';
    c->at = digits;
    if (counted) {
      if (ReadCountedText(c, &name) != kParseOk) return kParseSyntaxError;
    } else {
      name = std::string_view(c->at, 1);
      ++c->at;
    }
  }
  if (o && o->placeholder) {
    MarkupNode* made = nullptr;
    const int32_t r = o->placeholder(&made, name.data(), static_cast<int32_t>(name.size()), parent, o);
    if (r >= kParseOutOfMemory) {
      FreeUnlinked(made);
      return r;
    }
    *out = made;
    return r;
  }
  *out = NewMarkupNode(kEmptyNode, nullptr, 0);
  return *out ? kParseRecovered : kParseOutOfMemory;
}

/*
** The hex index of the shown alternative (0 none), optionally "x" and a hex
** user word, then one element per alternative, each a tree of its own. An
** index beyond the alternatives is a syntax error.
*/
int32_t ParseChoice(int32_t kind, MarkupNode** out, MarkupParseCursor* c, MarkupNode* parent,
                    const ParseOptions* o) {
  const uint32_t shown = ReadHex(c);
  uint32_t user = 0;
  if (Take(c, 'x')) user = ReadHex(c);
  MarkupNode* node = NewMarkupNode(kChoiceNode, nullptr, static_cast<int32_t>(user));
  if (!node) return kParseOutOfMemory;
  int32_t result = kParseOk, tallest = 0;
  while (Peek(c) == '<') {
    MarkupNode* tree = nullptr;
    int32_t r = ParseElement(&tree, c, nullptr, o);
    if (r < kParseOutOfMemory && !tree) r = kParseSyntaxError;
    if (r < kParseOutOfMemory && !AddAlternative(node, tree)) {
      FreeMarkupNode(tree);
      r = kParseOutOfMemory;
    }
    if (r >= kParseOutOfMemory) {
      FreeMarkupNode(node);
      return r;
    }
    result = Worse(result, r);
    tallest = std::max(tallest, c->height);
  }
  auto* choice = static_cast<ChoiceNode*>(node);
  if (shown > static_cast<uint32_t>(choice->count)) {
    FreeMarkupNode(node);
    return kParseSyntaxError;
  }
  choice->shown = static_cast<int32_t>(shown);
  c->height = tallest + 1;
  *out = node;
  return result;
}

/*
** An extension element: one character, a hex length, when nonzero one
** separator and that many bytes, then child elements; all of it is read over
** and an EmptyNode takes its place.
*/
int32_t ParseExtension(int32_t kind, MarkupNode** out, MarkupParseCursor* c, MarkupNode* parent,
                       const ParseOptions* o) {
  if (AtEnd(c)) return kParseSyntaxError;
  ++c->at;
  const uint32_t length = ReadHex(c);
  if (length != 0) {
    if (AtEnd(c)) return kParseSyntaxError;
    ++c->at;
    if (length > Remaining(c)) return kParseSyntaxError;
    c->at += length;
  }
  ParseOptions quiet = o ? *o : ParseOptions{};
  quiet.placeholder = nullptr;
  while (Peek(c) == '<') {
    MarkupNode* skipped = nullptr;
    const int32_t r = ParseElement(&skipped, c, nullptr, &quiet);
    FreeUnlinked(skipped);
    if (r >= kParseOutOfMemory) return r;
  }
  *out = NewMarkupNode(kEmptyNode, nullptr, 0);
  c->height = 1;
  return *out ? kParseOk : kParseOutOfMemory;
}
