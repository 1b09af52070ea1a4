// Construction transactions: several creations made as one undo step, rolled
// back completely when any of them, or the step itself, fails.
#pragma once

#include <cstdint>

struct SketchObject;

// Makes object index (0 to count - 1); stores the creation status. Null stops the transaction.
using TransactionCreateFn = SketchObject* (*)(int32_t index, void* userData, int32_t* status);
// Takes back object index (made with status).
using TransactionUndoFn = void (*)(int32_t index, void* userData, SketchObject* object, int32_t status);

// The undo name that makes no undo step.
inline constexpr int32_t kNoUndoStep = -999;

/*
** Creates count objects as one undo step. Each new object is recomputed at
** once. When a creation fails, the made ones are taken back with undo (null:
** DeleteCreatedObject) from the last to the first and the answer is null.
** Otherwise: with makeSelection the selection is cleared and every defined,
** shown object whose kind draws a selection is selected; the areas are
** invalidated; with hideFirstParents each object's shown first parent is
** hidden (state 4), unless the transaction showed it again. Unless undoName
** is -999, and when something was created, shown again or hidden, one undo
** step lists the created (type 1), re-shown (type 10) and hidden (type 9)
** objects and, with makeSelection, the selection it replaced (type 27,
** given back on undo), coded "构造" (1), or "Show" (10) when nothing was created and
** something was shown again, with undoName as its type word. When the step
** cannot be made everything is taken back and the answer is null. Returns
** the last object made.
**
** Objects that the finders of marked objects make or show while the
** transaction runs (from a create callback) join it: they are listed in its
** step and taken back with it.
*/
SketchObject* ConstructTransaction(bool makeSelection, bool hideFirstParents, int32_t count,
                                   TransactionCreateFn create, TransactionUndoFn undo, void* userData,
                                   int32_t undoName);

/*
** Hands an object made (status 0) or shown again (status 2, previousHidden
** its state before) outside a create callback's own result to the innermost
** transaction in progress. False when no transaction is in progress (or
** memory is short): the caller then records its own undo step.
*/
bool AdoptIntoOpenTransaction(SketchObject* object, int32_t status, int32_t previousHidden);

/* Whether a transaction is in progress. */
bool TransactionInProgress();
