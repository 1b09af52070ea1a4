// Automatic labels as the object and page code use them: the page's 19 label
// sequences, a new object's first label, releasing a label, its rectangle,
// invalidating and drawing it.
//
// Least form: sequences, first labels (numbered placeholders and fillers),
// storing a label text, the rectangle and release are complete; deriving
// labels from parents, measuring and placing labels, dragging them and
// relabelling dependents come with the label engine proper. Placing leaves
// the label where it is, and drawing writes the plain label text.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "core/model/label_block.h"

struct DrawPort;
struct Sketch;
struct SketchObject;

inline constexpr int32_t kFillerSequence = 18;

/* Letter index 0, counter 1, round 1 for sequences of fewer than 2 letters, else 0. */
void InitLabelSequences(Sketch* page);

/* The sequence of an object: its kind, except calculations (functions 11, parameters 0, others 7). */
int32_t LabelSequenceOf(const SketchObject* object);

/* The next label of a sequence of the current page into buffer (size bytes); advances it. */
void NextSequenceLabel(int32_t sequence, char* buffer, int32_t size);

/*
** A new object's first label: origin 1 (a numbered placeholder "#n" from its
** sequence's counter) when its kind's text category is below 5 and its
** hidden state below 2, else origin 0 (the next filler of sequence 18);
** anchor unset, offset (8, 5).
*/
void InitObjectLabel(SketchObject* object);

/* Stores a label text (inline up to 4 bytes, else a heap copy); 100 when out of memory (label left empty). */
ResultCode StoreLabelText(SketchObject* object, std::string_view text);

/* The label's text (inline or heap). */
std::string_view LabelText(const SketchObject* object);

/*
** The type name (singular, in the form) of the object's effective type, a
** blank and its label of at least the origin wanted, cut to the buffer (one
** byte kept for the NUL when terminate is set). Answers the full length (+1
** with terminate).
*/
size_t GetTypeAndLabelText(SketchObject* object, int32_t form, int32_t originWanted, char* buffer, size_t size,
                           bool terminate);

/* The label's text after regenerating it when its origin is below the one wanted. */
std::string_view GetLabelText(SketchObject* object, int32_t originWanted);

/* Frees the heap text of label fields (when they own one). */
void FreeLabelText(LabelBlock* label);

/* Clears the shown flag and frees a heap text (object deletion). */
void ReleaseObjectLabel(SketchObject* object);

/* Places a shown label of a visible, defined object next to its geometry (least form: leaves it). */
void PlaceLabel(SketchObject* object);

/*
** The label's rectangle on the page (bounds top-left + position, measured
** size) in *rect; 0 when the label is not shown or its size is unknown.
*/
int32_t GetLabelRect(const SketchObject* object, Rect16* rect);

/* Adds the label's rectangle to the current page's invalid rectangle. */
void InvalidateLabel(SketchObject* object);

/* Draws a label of origin 2 or more at bounds top-left + position in the label's style. */
void DrawLabel(DrawPort* port, SketchObject* object);
