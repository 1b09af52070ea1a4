// ToolList: a document's (or a Tool Folder document's) list of custom tools.
// Each tool is a page holding a stored construction.
//
// The list record never moves once made: its entries live in a block of
// their own that grows behind it, so the document and the Tool Folder can
// hold the list's pointer for as long as the list lives.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct Sketch;
struct SketchDocument;

// Result of AcquireTool for an entry without a tool: "That tool is not
// available (its file is missing)."
inline constexpr ResultCode kResultToolMissing = 204;

// Flag byte of an entry: bits 1 and 4 mark the tool changed since the
// document was saved; 32, 64 and 128 are working marks of Document Options.
enum ToolFlag : uint8_t {
  kToolChanged = 0x01,
  kToolChangedToo = 0x04,
  kToolChangedMask = kToolChanged | kToolChangedToo,
};

struct ToolEntry {
  Sketch* tool;     // null when the tool is not available
  int32_t value;
  int32_t useCount;
  uint8_t flags;    // ToolFlag bits
};

struct ToolList {
  int32_t count;
  int32_t capacity;
  SketchDocument* owner;
  ToolEntry* entries;  // capacity entries, the first count in use
};

inline constexpr int32_t kToolListGrowth = 5;  // default capacity and growth step

/* A new empty list with room for capacity tools (5 for 0); null when memory is short. */
ToolList* NewToolList(int32_t capacity, SketchDocument* owner);

/* Frees the list (null is allowed). */
void FreeToolList(ToolList* list);

/* The number of tools; 0 for null. */
int32_t ToolCount(const ToolList* list);

/*
** The entry's tool in *tool, counting a use: 0, or kResultToolMissing (and
** null) when the entry has no tool or index is outside the list.
*/
ResultCode AcquireTool(ToolList* list, int32_t index, Sketch** tool);

/* Ends one use of the entry's tool. */
void ReleaseTool(ToolList* list, int32_t index);

/* Clears or tests bits of the entry's flag byte; nothing (false) outside the list. */
void ClearToolFlags(ToolList* list, int32_t index, uint8_t bits);
bool TestToolFlags(const ToolList* list, int32_t index, uint8_t bits);

/*
** Appends a tool with its flag byte and value word, making the list when
** *list is null and growing its entries by 5 when it is full. An existing
** list stays where it is. False when memory is short; the list is then
** unchanged.
*/
bool AppendTool(ToolList** list, Sketch* tool, uint8_t flags, int32_t value);
