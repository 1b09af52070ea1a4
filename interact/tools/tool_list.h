// ToolList: a document's (or a Tool Folder document's) list of custom tools.
// Each tool is a page holding a stored construction; the list owns its
// tools and frees them with itself.
//
// The list record never moves once made: its entries live in a block of
// their own that grows behind it, so the document and the Tool Folder can
// hold the list's pointer for as long as the list lives. An entry does move
// when its list grows or loses an entry before it: whoever keeps an entry
// across such a change keeps (list, index), never the entry's address.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct Sketch;
struct SketchDocument;

// Result of AcquireTool for an entry without a tool: "That tool is not
// available (its file is missing)."
inline constexpr ResultCode kResultToolMissing = 204;

// Flag byte of an entry: bits 1 and 4 mark the tool changed since the
// document was saved (the document counts as modified while a tool has
// either; writing the document clears both); 32, 64 and 128 are working
// marks of Document Options.
enum ToolFlag : uint8_t {
  kToolChanged = 0x01,
  kToolChangedToo = 0x04,
  kToolChangedMask = kToolChanged | kToolChangedToo,
  kToolWorkingCopied = 0x20,
  kToolWorkingRemoved = 0x40,
  kToolWorkingRenamed = 0x80,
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
  SketchDocument* owner;  // null for a Tool Folder list
  ToolEntry* entries;     // capacity entries, the first count in use
};

inline constexpr int32_t kToolListGrowth = 5;  // default capacity and growth step

/* A new empty list with room for capacity tools (5 for 0); null when memory is short. */
ToolList* NewToolList(int32_t capacity, SketchDocument* owner);

/*
** Frees the list (null is allowed) with every tool it holds, each forgotten
** as the Script View's current tool first. A list whose entry is the
** current custom tool is released by its owner before (ReleaseCurrentToolIfIn).
*/
void FreeToolList(ToolList* list);

/* The number of tools; 0 for null. */
int32_t ToolCount(const ToolList* list);

/*
** Appends an entry (a tool, or null for one that is not available) with its
** flag byte and value word, growing the entries by 5 when the list is full;
** the list record stays where it is. False when memory is short or the list
** is null; the list is then unchanged.
*/
bool AppendToolEntry(ToolList* list, Sketch* tool, uint8_t flags, int32_t value);

/*
** Appends a tool with its flag byte and value word, making the list when
** *list is null (owner null) and growing it by 5 when it is full. An
** existing list stays where it is. False when memory is short; the list is
** then unchanged.
*/
bool AppendTool(ToolList** list, Sketch* tool, uint8_t flags, int32_t value);

/*
** Removes entry index; the later entries move down by one. With freeTool
** its tool is freed (forgotten as the current tool first), else it becomes
** the caller's. Nothing outside the list.
*/
void RemoveTool(ToolList* list, int32_t index, bool freeTool);

/*
** The entry's name into the buffer (size bytes, cut on a character
** boundary): the tool's page name, "结构" for an unnamed tool, "(不可用)"
** for an entry without a tool or outside the list, which answer false.
*/
bool GetToolName(const ToolList* list, int32_t index, char* buffer, int32_t size);

/* Names the entry's tool (at most 255 characters); 204 for an entry without a tool, 100 when memory is short. */
ResultCode RenameTool(ToolList* list, int32_t index, const char* name);

/*
** The entry's tool in *tool, counting a use: 0, or kResultToolMissing (and
** null) when the entry has no tool or index is outside the list.
*/
ResultCode AcquireTool(ToolList* list, int32_t index, Sketch** tool);

/* Ends one use of the entry's tool. */
void ReleaseTool(ToolList* list, int32_t index);

/* Sets, clears or tests bits of the entry's flag byte; nothing (false) outside the list. */
void SetToolFlags(ToolList* list, int32_t index, uint8_t bits);
void ClearToolFlags(ToolList* list, int32_t index, uint8_t bits);
bool TestToolFlags(const ToolList* list, int32_t index, uint8_t bits);

/* Exchanges two entries; nothing when either lies outside the list. */
void SwapTools(ToolList* list, int32_t i, int32_t j);

/* The document that owns the list (null for none, or for a Tool Folder list). */
SketchDocument* GetToolListOwner(const ToolList* list);
void SetToolListOwner(ToolList* list, SketchDocument* owner);
