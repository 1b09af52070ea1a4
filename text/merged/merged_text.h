// Merged text: a caption (kind 0, type 56) whose text shows other objects
// live. Its references are ChoiceNodes whose user word is the parent index
// (1-based, low 16 bits) and the part (high 16 bits); each caches the
// rendering of that part of that parent as its alternative 1. The text
// cache of a merged text holds one ValueSlot of four items per reference:
// the object, the part, the reference node and the object's change counter
// last seen. Row 77 is merged text, row 90 a text merged to a point (one
// slot, the text centred on the point).
//
// The merge interface of a kind (core's ObjectKind::getValueInterface)
// says how its parts render; captions and geometric kinds have theirs here,
// measurements and calculations theirs with their kinds.
#pragma once

#include <cstddef>
#include <cstdint>

struct MarkupNode;
struct MergeInterface;
struct SketchObject;

inline constexpr int32_t kValueSlotItems = 4;
enum ValueSlotItem : int32_t {
  kSlotObject = 0,
  kSlotPart = 1,
  kSlotNode = 2,
  kSlotCounter = 3,
};

/* The user word of a reference node and back. */
inline constexpr int32_t ReferenceWord(int32_t index, int32_t part) {
  return static_cast<int32_t>((static_cast<uint32_t>(part) << 16) | (static_cast<uint32_t>(index) & 0xFFFF));
}
inline constexpr int32_t ReferenceIndex(int32_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word) & 0xFFFF); }
inline constexpr int32_t ReferencePart(int32_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word) >> 16); }

/* Whether the object is merged text or text merged to a point. */
bool IsMergedText(const SketchObject* object);

/* The merge interface of the object's kind; null when it has none (it cannot be merged). */
const MergeInterface* MergeInterfaceOf(const SketchObject* object);

/* A reference node to part of the object as parent index; null when its kind has no interface or memory is short. */
MarkupNode* NewReferenceNode(const SketchObject* object, int32_t index, int32_t part);

/* The number of text cache items the tree's references need (4 per reference node). */
int32_t CountMergedReferences(const SketchObject* merged);

/*
** Fills the text cache (made to its size) with one slot per reference node
** in tree order: the parent at the node's index, the part, the node, a
** counter of 0; each node's alternatives emptied. A reference whose index
** or part is out of range (a damaged document) gets an empty slot and is
** never followed. False when memory is short.
*/
bool BindMergedSlots(SketchObject* merged);

/*
** Renders the parts again: a slot whose node shows nothing yet, or (with
** refresh) whose object changes with its value and whose change counter
** differs from the one last seen; a slot not rendered has its counter
** lowered by one. The text is laid out again when anything was rendered.
*/
void RefreshMergedValues(SketchObject* merged, bool refresh);

/* The cache reset of merged text: the renderings of the slots whose rule drops them on reset go. */
void DropMergedRenderings(SketchObject* merged);

/*
** The tree written as mark-up with choices frozen to their shown
** alternative (line stacks joined into rows with joinLines, style spans
** without font and size with flattenStyles) and parsed back; null when
** memory is short.
*/
MarkupNode* FlattenTextTreeCopy(const MarkupNode* tree, bool flattenStyles, bool joinLines);

/* Whether the merged text's root holds anything besides reference nodes (a custom template). */
bool MergedTextHasTemplate(const SketchObject* merged);

/* 1 when a merged text holds exactly one value part (a measurement or function; nested merged text looked into), *value that object; else 0. */
int32_t MergedTextSoleValue(SketchObject* merged, SketchObject** value);

/* Writes "{n}" or "{n.m}" (m when the part is not 0; without braces "n", "n.m") with a NUL; answers the length. */
size_t FormatReferenceTag(char* buffer, size_t size, int32_t number, int32_t part, bool braces);

/* The compute functions of rows 77 (the slots bound when needed, then refreshed) and 90 (then centred on its point). */
int ComputeMergedText(SketchObject* merged, SketchObject* const* parents);
int ComputeTextOnPoint(SketchObject* object, SketchObject* const* parents);

/* The merge interfaces of captions and of geometric kinds. */
const MergeInterface* CaptionMergeInterface();
const MergeInterface* GeometricMergeInterface();

// --- Commands (text/merged/merge_commands.cpp) ---------------------------------------

/* Merge Text (toPoint 0) and Merge Text to Point (1) on the selection. */
int32_t MergeTextCommand(int32_t toPoint);
/* A text merged to a point as one creation step; false when it could not be made. */
bool MergeTextToPoint(SketchObject* text, SketchObject* point);
/* Split Text: the last selected merged text, asking first when a custom template would be lost. */
int32_t SplitMergedTextCommand();
/* Asks whether to split merged text that a click cannot edit (alerts 122-124); splits on yes. */
void ConfirmSplitMergedText(SketchObject* merged);
/* Splits as one undo step: the merged text deleted, or hidden when others depend on it; its parts shown. */
bool SplitMergedText(SketchObject* merged);

/* The compute functions of rows 77 and 90, the merge interfaces, the handlers 16 and 17 and the undo entries 5 and 8. */
void InstallMergedText();
