// Making objects on the current page: a new record, or an identical existing
// object reused instead of a duplicate; linking to parents; the creation's
// undo step.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/list_pool.h"
#include "core/model/sketch_object.h"

struct LabelBlock;
struct UndoSpec;

// Creation status bits (the out value of CreateObject): 0 a new object was made.
enum CreationStatus : int32_t {
  kCreationNew = 0,
  kCreationReused = 1,    // an identical object existed and is returned
  kCreationReshown = 2,   // the reused object was hidden and has been shown again
  kCreationReversed = 4,  // its parents run the other way
};

/*
** A new record of the kind (its kind's record size, zero-filled) with a
** handle, its header preset from the creation spec: code, trace, hidden state, kind,
** line style and colour; every link NotLinked(), given and script index -1,
** ring -1; no lists; undefined; selectable; empty bounds. Null when memory
** is short or the kind is unknown.
*/
SketchObject* NewObjectRecord(int32_t kind, const CreationSpec* spec);

/*
** Makes an object, or reuses an identical one when allowReuse and the
** construction's duplicate search finds one (the status then tells how;
** a hidden match is shown when the creation spec asks for a shown object). Takes
** ownership of the parents list, the value block and the label's heap text
** in every outcome. The kind comes from the construction row (the image kind
** of the first parent's kind for transformed images) or, for code 0, from
** the creation spec; the type likewise (code 80 takes the creation spec's). An object made
** from no parents becomes independent (code 0). A label block gives the
** label fields; without one the object gets its first automatic label. With
** insert the object goes to the end of the construction order; with
** recordUndo the creation is one undo step. Returns the object, or null when
** memory is short, the kind's initialisation failed or the undo step could
** not be made (the page is then as before).
*/
SketchObject* CreateObject(const CreationSpec* spec, void* creationArgument, HandleList parents, HandleList values,
                           const LabelBlock* label, bool insert, bool recordUndo, int32_t* status, bool allowReuse);

/*
** CreateObject for a construction code with reuse allowed. Its creation spec: the
** row's kind, trace 0, shown; the first parent's line style and colour when
** the row takes its style from the first parent, else the default line style
** (kinds with line styles; 1 for the rest) and the page's default colour of
** the kind's colour class; type 4 (59 for code 80).
*/
SketchObject* CreateObjectByCode(int32_t code, void* creationArgument, HandleList parents, HandleList values,
                                 bool insert, bool recordUndo, int32_t* status);

/* CreateObject inserted at the end without an undo step (document reading, copies). */
SketchObject* CreateObjectNoUndo(const CreationSpec* spec, void* creationArgument, HandleList parents,
                                 HandleList values, const LabelBlock* label, int32_t* status, bool allowReuse);

/*
** An existing object identical to the one the arguments describe, or null.
** Looks at the children of a parent (the one with the fewest; the first
** parent in mode 9) for one of the same code whose
** parents are the same (in modes 4 and 5 also reversed; *reversed tells in
** mode 4) and, in modes 2, 3 and 6, whose value block is the same; mode 9
** asks only for the same first parent. Failing that: mode 5 finds a point
** that already lies on both parents, mode 6 a rotation chain about the same
** centre that adds up to whole turns, mode 7 the pre-image of a reflection
** in the same mirror. Mode 0, no parents, and modes 5-7 without a second
** parent give null.
*/
SketchObject* FindIdenticalObject(int32_t mode, HandleList parents, HandleList values, int32_t code, bool* reversed);

/*
** Stores the list as the object's parents and appends the object to every
** parent's children list; raises the structure-change counter. An empty list
** is freed (no parents). On memory failure the object is taken out of the
** children lists it was added to, the list is freed, the object has no
** parents, and the answer is false.
*/
bool LinkToParents(SketchObject* object, HandleList parents);

/* Raises the structure-change counter and takes the object out of each parent's children list. */
void UnlinkFromParents(SketchObject* object);

/*
** Gives the object the default text style of its kind's text category; for
** captions and value objects the text colour becomes the page's default
** colour of the kind's colour class and the kind's own text style follows.
*/
void ApplyDefaultStyle(SketchObject* object);

/*
** Records one undo step for a creation: none for a reused object that was
** not shown again; code 10 ("Show") for a re-shown one, else 1, with the
** object and the selection before the step. When the record cannot be made
** the creation is undone (a new object deleted, a re-shown one hidden
** again) and the answer is null; otherwise the object.
*/
SketchObject* RecordCreationUndo(SketchObject* object, bool inserted, int32_t status);

/*
** Records one undo step of several creations on the current page: the
** created objects (entry 1), the objects shown again (entry 10) and the
** selection before the step. When the record cannot be made the created
** objects are deleted again, the last first, the shown ones hidden again,
** and the answer is false.
*/
bool RecordCreationStep(const UndoSpec& spec, std::span<SketchObject* const> created,
                        std::span<SketchObject* const> shown);

/*
** The standard undo callback of ConstructTransaction: a new object is
** deleted, a re-shown one hidden again (state 1, no undo), a reused one left.
*/
void DeleteCreatedObject(int32_t index, void* userData, SketchObject* object, int32_t status);

/* The first parent of an object (null when it has none). */
inline SketchObject* FirstParent(const SketchObject* object) { return ObjectAt(object->parents, 0); }
