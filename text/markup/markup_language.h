// The mark-up language: formatted text as stored in documents, copied to the
// clipboard, kept in string-list templates and exchanged inside the engine.
//
//   element ::= "<" tag content ">"
//
// with one tag character per node kind (H row, V line stack, ( [ { | groups,
// R square root, T text run, / fraction, S style span, + superscript,
// ! symbol, - subscript, 0 empty position, % placeholder, ? choice,
// F extension element). Numbers are hexadecimal, upper or lower case, with
// no digits for zero. Text runs are written as their byte length, "x" and
// the bytes, and read in that form or between quotes. Lengths count bytes of
// the UTF-8 text. There is no white space anywhere.
//
// The parser takes text from outside (documents, the clipboard): every
// length is checked against the text, nesting is bounded, and bad input
// answers a syntax error, never reads past the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "text/markup/markup_node.h"

// Parser results.
enum ParseResult : int32_t {
  kParseOk = 0,
  kParseRecovered = 1,     // usable, but something was replaced or guessed
  kParseOutOfMemory = 2,
  kParseSyntaxError = 3,
};

enum ParseFlag : uint16_t {
  kParseKeepWrapWidth = 1,     // keep the wrap width stored in line-break records
  kParseIgnoreLineBreaks = 2,  // read line-break records for syntax only
  kParseMacintoshText = 4,     // the runs' bytes are of the Macintosh character set (a page written there)
};

enum WriteFlag : uint16_t {
  kWritePlainText = 1,     // write the plain text only
  kWriteNoStyleSpans = 2,  // leave style spans out (their children in their place)
  kWriteStacksAsRows = 4,  // write each line stack as one row
  kWriteShownChoice = 8,   // write each choice as its shown alternative only
};

struct ParseOptions {
  // Builds what stands for a placeholder: the node or nodes under the parent,
  // or, for a placeholder at the root (parent null), the root in *out.
  // Answers a parse result.
  int32_t (*placeholder)(MarkupNode** out, const char* name, int32_t nameLength, MarkupNode* parent,
                         const ParseOptions* options);
  // The font index for a stored font number (the P attribute).
  int32_t (*fontNumber)(int32_t stored, const ParseOptions* options);
  uint16_t flags;  // ParseFlag
  void* user;      // the callbacks' own data
};

struct WriteOptions {
  // The number to store for a font index (the P attribute).
  int32_t (*fontNumber)(int32_t fontIndex, const WriteOptions* options);
  // Nonzero when it has written the node itself (its children are not visited).
  int32_t (*writeNode)(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);
  uint16_t flags;  // WriteFlag
  void* user;
};

// Where the parser reads: the rest of the text, the nesting depth of the
// element being read, and the height of the subtree read last.
struct MarkupParseCursor {
  const char* at;
  const char* end;
  int32_t depth;
  int32_t height;
};

// Where the writer writes: a buffer of capacity bytes, or none (count only).
// Never writes past the capacity; count is what the text needs in full.
struct MarkupWriteCursor {
  char* buffer;
  size_t capacity;
  size_t count;
};

/*
** For placeholder call-outs: links a node they made under the parent (for
** a placeholder at the root, hands it out in *out) and answers kParseOk;
** kParseOutOfMemory when the node is null.
*/
int32_t EmitPlaceholderNode(MarkupNode* node, MarkupNode* parent, MarkupNode** out);

/*
** Parses one element from the start of the text; what follows it is not
** read. On kParseOk and kParseRecovered *root is the tree; on
** kParseOutOfMemory and kParseSyntaxError *root is null and nothing is left
** allocated.
*/
int32_t ParseMarkup(MarkupNode** root, std::string_view text, const ParseOptions* options);

/*
** Parses one element at the cursor, advances it, and appends the node (when
** there is one) to the parent. *node is what was parsed (null for a
** placeholder whose callback built the nodes under the parent).
*/
int32_t ParseMarkupElement(MarkupNode** node, MarkupParseCursor* cursor, MarkupNode* parent,
                           const ParseOptions* options);

/*
** Writes the tree's mark-up (or, with kWritePlainText, its plain text) into
** the buffer and answers the number of bytes the whole text needs. An empty
** buffer only counts. Writes at most buffer.size() bytes and no NUL.
*/
size_t WriteMarkup(const MarkupNode* root, std::span<char> buffer, const WriteOptions* options);

/* Writes one node's element (or its plain text under kWritePlainText) at the cursor. */
void WriteMarkupNode(const MarkupNode* node, MarkupWriteCursor* cursor, const WriteOptions* options);

/* Writes characters (or counts them) at the cursor. */
void WriteMarkupChars(MarkupWriteCursor* cursor, std::string_view text);

/* Writes a number in hex (upper case, no leading zeros, nothing for 0) and answers the digits. */
int32_t WriteHex(MarkupWriteCursor* cursor, uint32_t number);

/* Reads hex digits at the cursor (none reads 0), accumulating in 32 bits. */
uint32_t ReadHex(MarkupParseCursor* cursor);

/*
** Plain text to a tree. A line break is CR or LF, CR LF and LF CR counting
** as one. Without breaks, one text run. With keepLines, a left-aligned line
** stack of one run per line (an empty line an EmptyNode; a trailing break
** adds no line); otherwise one run with each break replaced by a blank.
** Null when memory is short.
*/
MarkupNode* PlainTextToMarkup(const char* text, size_t length, bool keepLines);

/*
** Writes the run's mark-up with the first occurrence of the substring
** replaced by the node's mark-up; a run without it is written as it is, with
** the node callback switched off. The node is given back unchanged. Answers
** the bytes written.
*/
size_t WriteRunReplacing(const MarkupNode* run, std::string_view substring, const MarkupNode* node,
                         MarkupWriteCursor* cursor, const WriteOptions* options);
