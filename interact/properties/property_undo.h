// The undo step of the Properties sheet ("Change", entry type 32): what the
// pages may change of one object, taken before they apply, and exchanged
// with the object's state when the step is undone or redone. Hidden state,
// selectability, the label (text, origin, shown, flags, style), a value's
// precision and name, a parameter's value and settings, a locus's samples,
// dots and domain, a button's type, options, ids, URL and animation entries,
// an iteration's options and a table's last-row tracking.
#pragma once

#include "core/base/result_code.h"

struct PropertyPageSet;
struct PropertySnapshot;
struct SketchObject;

/*
** The object's state before the pages apply; the hidden state and the
** iteration's options are those the sheet loaded (it shows a hidden object
** and edits the iteration live). Null when memory is short.
*/
PropertySnapshot* TakePropertySnapshot(SketchObject* object, PropertyPageSet* set);

/*
** After the pages applied: when the object's state differs from the
** snapshot, the snapshot becomes the step "Change" on the current page;
** otherwise it is freed and no step is recorded. 100 when the step cannot
** be made (the changes stay, without a step).
*/
ResultCode RecordPropertyChange(PropertySnapshot* snapshot);

/* Frees a snapshot and what it owns (null is allowed). */
void FreePropertySnapshot(PropertySnapshot* snapshot);

/* Registers the step's entry operations. */
void InstallPropertyUndo();
