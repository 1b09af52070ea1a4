// Automatic labels: every object has a label. Points are lettered A, B, C;
// straight objects j, k, l; a segment between A and B is AB; the image of A
// under a transformation is A'; a measurement is m[1] (the 1 drawn as a
// subscript). Labels are made lazily: a new object holds a numbered
// placeholder ("#" and a number) until something asks for a label of a
// higher origin (it is shown, named in a caption or a description).
//
// Each page keeps 19 label sequences (one per object kind and one for
// fillers); deleting objects never gives letters back. Derived labels are
// made again when a parent's label changes. Showing, measuring, placing,
// drawing and dragging labels are in text/labels/label_placement.h; the stored
// label and sequence records in text/label_records.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/result_code.h"
#include "core/model/label_block.h"
#include "text/labels/label_placement.h"  // showing, placing and drawing labels go with them

struct Sketch;
struct SketchObject;

inline constexpr int32_t kFillerSequence = 18;
inline constexpr size_t kMaxLabelCharacters = 255;

/* Letter index 0, counter 1, round 1 for sequences of fewer than 2 letters, else 0. */
void InitLabelSequences(Sketch* page);

/* The sequence of an object: its kind, except calculations (functions 11, parameters 0, others 7). */
int32_t LabelSequenceOf(const SketchObject* object);

/*
** The next label of a sequence of the current page into buffer (size
** bytes): its letter at the index, followed by "[round]" after the first
** round; the index then advances, wrapping to 0 with the next round. A
** sequence without letters gives a numbered placeholder instead. Answers
** the length.
*/
size_t NextSequenceLabel(int32_t sequence, char* buffer, size_t size);

/*
** A new object's first label: origin 1 (a numbered placeholder, or a
** button's caption) when its kind's text category is below 5 and its hidden
** state below 2, else origin 0 (a filler); anchor unset, offset (8, 5).
*/
void InitObjectLabel(SketchObject* object);

/*
** Gives the object a label of at least the origin wanted (nothing when its
** origin is already that high): a filler (0), a numbered placeholder (1), a
** label derived from the parents (2, else as 3), the next letter for value
** objects (3, else as 4), a derived label for transformed images, function
** plots, derivatives and buttons (4, else the next letter), the next letter
** (6), the given text (7, at most 255 characters). With preferLetter an
** object that is not a transformed image asks for origin 6 at least. With
** relabel the objects whose labels derive from it follow.
*/
ResultCode AssignAutoLabel(SketchObject* object, int32_t originWanted, std::string_view text, bool relabel,
                           bool preferLetter);

/* The label's text (inline or heap). */
std::string_view LabelText(const SketchObject* object);

/* The label's text after regenerating it when its origin is below the one wanted. */
std::string_view GetLabelText(SketchObject* object, int32_t originWanted);

/*
** The type name (singular, in the form) of the object's effective type, a
** blank and its label of at least the origin wanted, cut to the buffer (one
** byte kept for the NUL when terminate is set; a null buffer only measures).
** Answers the full length (+1 with terminate).
*/
size_t GetTypeAndLabelText(SketchObject* object, int32_t form, int32_t originWanted, char* buffer, size_t size,
                           bool terminate);

/*
** The user's label (origin 7): the old label's rectangle is invalidated
** first when asked; the labels derived from it follow, and the texts that
** show it are refreshed.
*/
ResultCode SetLabelText(SketchObject* object, std::string_view text, bool invalidate);

/*
** Stores a label text: the subscript is found, the new text is made before
** the old one is freed (100 when memory is short: the old label stays), the
** object's text is laid out again and a shown label placed. With relabel
** the labels derived from it follow.
*/
ResultCode StoreLabelText(SketchObject* object, std::string_view text, bool relabel = false);

/*
** The index of the '[' of a trailing bracketed subscript: the text is longer
** than 3 characters and ends in "]" without "[]"; the matching '[' (brackets
** counted) starts it. 0 when there is none.
*/
int32_t FindLabelSubscript(std::string_view text);

/*
** The parents whose labels make the object's derived label: from 1 when the
** first does not take part (flag 0x2000), else 0, up to count; parent 0
** alone for transformed images and derivatives; a polygon interior without
** its closing vertex.
*/
void LabelSourceParents(const SketchObject* object, uint32_t* first, uint32_t* count);

/* Frees the heap text of label fields (when they own one). */
void FreeLabelText(LabelBlock* label);

/* Clears the shown flag and frees a heap text (object deletion). */
void ReleaseObjectLabel(SketchObject* object);

/*
** Makes again the labels derived from the object's (origins 2, 3 and 4 of
** its dependents, in construction order, each from its parents' current
** labels) and refreshes the texts that show the changed names. Iterative:
** no chain of dependents is too long.
*/
void RelabelDependents(SketchObject* object);

/*
** The object's name changed and its label did not (a value named by its
** definition, set anew): refreshes the texts of its dependents that show its
** name, and of theirs that show those, in construction order; walks nothing
** when no child shows its parents' names. The object's own text is left.
*/
void RefreshTextsShowingName(SketchObject* object);

// --- Sources of other layers -----------------------------------------------------------

/*
** The default caption of an action button, and the label of a function
** plot, come from the interaction layer and the loci; each installs its
** source. Without one a button and a plot take the next letter.
*/
using ButtonCaptionSource = void (*)(SketchObject* button, char* buffer, int32_t size, int32_t* origin);
using PlotLabelSource = size_t (*)(SketchObject* plot, char* buffer, size_t size);
void SetButtonCaptionSource(ButtonCaptionSource source);
void SetPlotLabelSource(PlotLabelSource source);
