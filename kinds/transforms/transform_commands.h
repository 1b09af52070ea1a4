// The Translate, Rotate, Dilate and Reflect commands (handler 4): the
// choice of construction from the page's transformation dialog record and
// marks, collecting the parameter objects and the fixed parameter block with
// their checks, alerts and questions, constructing one image per selected
// object as one undo step, the live preview while a dialog is open, picking
// marks in the sketch from an open dialog, and the mark-up texts the dialogs
// show for the marks. The dialog windows are the window side's: the engine
// runs them by dialog kind (0 Translate, 1 Rotate, 2 Dilate) over the
// record's field records.
//
// Between dialogs the record keeps angles in radians and distances in
// pixels; while a dialog is open they are in the page's units.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "core/model/transform_dialog_record.h"

struct MarkupNode;
struct SketchObject;
struct UndoRecord;

enum TransformCommandId : uint32_t {
  kTransformTranslate = 0,
  kTransformRotate = 1,
  kTransformDilate = 2,
  kTransformReflect = 3,
};

// The request handed from the commands to the construction.
struct TransformBuildSpec {
  HandleList selection;     // the objects to transform, in selection order
  uint32_t selectionCount;
  HandleList parents;       // the parameter objects (parent count - 1 of them)
  HandleList block;         // the parameter block
  int32_t code;             // the construction
  uint16_t parentCount;
  uint16_t blockWords;
  bool preview;
};

// The preview while a dialog runs: the selection when it opened and the
// undo step the preview made (undone exactly, never anything else).
struct TransformPreviewState {
  bool made;
  HandleList savedSelection;
  uint32_t savedCount;
  UndoRecord* previewStep;
};

/*
** Handler 4: 0 Translate, 1 Rotate, 2 Dilate (RunTransformDialog), 3
** Reflect: across the marked mirror (GetMarkedMirror; alert 105 when there
** is none). Answers 1 when images were made.
*/
int32_t TransformCommand(uint32_t parameter);

/*
** Runs the dialog of the command over the current page's record: Rotate and
** Dilate first need a marked centre (GetMarkedCenter); the record goes into
** the page's units, the preview is made and picking begins; the dialog runs
** with the preview as its change callback and help topic 2, 3 or 4; then
** picking ends and the preview is taken back, and on OK the images are
** constructed. The record goes back to radians and pixels. Answers 1 when
** images were made.
*/
int32_t RunTransformDialog(int32_t which);

/*
** The construction the record's choices and the marks select (20 to 38), or
** -1 when a marked choice has none of its marks (nothing to construct).
*/
int32_t ChooseTransformConstruction(const TransformDialogRecord* record);

/*
** Fills the request's parents (from the mark slots in flag order) and block
** (from the record, in the page's units) for its code. Refused: an empty
** slot; outside a preview also the centre or mirror as the only selected
** object (alerts 120, 121), a zero rotation (111), a zero ratio numerator
** (112) or denominator (113). The first parameter that is not defined asks
** its question (114-119) outside a preview, and No refuses. A preview never
** alerts or asks. On refusal the lists are freed and the answer is false.
*/
bool CollectTransformParameters(const TransformDialogRecord* record, TransformBuildSpec* spec, bool preview);

/*
** One construction transaction makes an image of every selected object
** (the vector's start point gives the end point, the centre or the mirror
** itself); the images become the selection and show their point labels,
** or, in a preview, are flagged as preview objects. The request's lists are
** freed. True when the transaction succeeded.
*/
bool ConstructTransformedImages(TransformBuildSpec* spec);

/* Frees the request's lists. */
void FreeTransformBuildSpec(TransformBuildSpec* spec);

/*
** The dialogs' field-change callback (data: the page's record): takes back
** the preview step it made last, restores the selection, and while a dialog
** is open makes a new preview. Answers 0.
*/
int UpdateTransformPreview(void* data);

// --- Picking marks from an open dialog ----------------------------------------------------

/* Whether the object may be picked for the open dialog (data: the record); shows its hint. */
int AcceptTransformPick(SketchObject* object, void* data);

/* Keeps the picked object and hands back ApplyTransformPick (a TransformPickFollowUp) as the follow-up. */
void TransformPicked(SketchObject* object, void* data, void** followUp);

/* Marks the kept object as the open dialog's parameter, switches its choices and rebuilds the preview; 1. */
int32_t ApplyTransformPick(void* data);
using TransformPickFollowUp = int32_t (*)(void* data);

// --- Texts of the marks ------------------------------------------------------------------

/*
** The mark-up tree a dialog shows for a mark: 1 the vector's end (slot 3),
** 2 its start (slot 4), 3 the angle (its value, else its three points), 4
** the ratio (its value, else the segments' or the points' fraction), 5 and
** 6 the distances, 7 "About Center" and the centre, 8 the given object
** between angle signs. Null when the marks it names are not all set, for
** item 0 (the tables' coordinate pair), or when memory is short. Objects
** are named by their labels. The caller owns the tree.
*/
MarkupNode* TransformMarksText(int32_t item, const TransformDialogRecord* record, const SketchObject* object);

/* Registers handler 4; idempotent. */
void InstallTransformCommands();
