// Changing a calculation's definition as one undo step: the edit records of
// the objects whose definitions change together (the edited calculation or
// function and the derivatives that depend on it), the undo entry of type
// 16 that holds them, and the refresh of what depends on a changed
// dimension.
//
// A record holds one object's definition: parents list, form, tokens,
// compiled expression and type. Swapping a block exchanges each record's
// fields with the object's current ones, so the same block serves undo and
// redo. In an undo record the entry's payload is the count and the records
// (their pointers kept as they are in memory); the block belongs to the
// record and is freed with it.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "core/base/result_code.h"
#include "core/model/object_handle.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/calc/calc_tokens.h"

struct SketchObject;
struct UndoSpec;

struct CalcEditRecord {
  ObjectHandle object;
  HandleList parents;
  int32_t form;
  int32_t tokenCount;
  CalcToken* tokens;
  CompiledExpression compiled;
  int32_t type;
};

struct CalcEditBlock {
  int32_t count;
  CalcEditRecord* records;
};

/* The undo step of an edit: "Edit" with the object's type name. */
inline constexpr int16_t kUndoActionEdit = 16;

/*
** Makes, applies and records an edit of the object's definition. The
** object's record takes the new parents, the definition (form and tokens,
** taken over) and the compiled expression (taken over); for a function
** every derivative that depends on it (through derivatives and functions
** that call it) gets a record of the approximate derivative of its own
** function; plots of the object get the default domain of a new form. One
** undo step "Edit" of the object's type holds it all; pushed, it is applied
** with the units warning, and then the listed derivatives are rebuilt
** exactly with progress and alerts. 0, or 100 when memory is short (the
** object unchanged and what was handed over freed).
*/
ResultCode RecordCalculationEdit(SketchObject* object, HandleList parents, CalcDefinition* definition,
                                 CompiledExpression* compiled);

/*
** One undo step of the records (definitions taken over), pushed so that it
** is applied at once: the changes of several objects as one step. With
** warnUnits a changed dimension is reported. 0, or the code of the failure
** (the records freed).
*/
ResultCode RecordDefinitionChanges(CalcEditRecord* records, int32_t count, const UndoSpec& spec, bool warnUnits);

/*
** Applies a block: records first to last (last to first when reversing).
** Room in every new parent's children list is made first, so linking can
** no longer fail; when it cannot be made nothing is swapped (false). Each
** object is erased, unlinked, exchanges its definition and type with the
** record and is linked to its new parents; its construction row follows
** (52 or 75 with parents, 0 without; a derivative keeps 80). Then the
** construction order is restored, dimensions refreshed, texts and
** dependents recomputed and redrawn; with warnUnits a changed dimension
** shows alert 126.
*/
bool SwapFunctionEditRecords(CalcEditBlock* block, bool reverse, bool warnUnits);

/* Frees what each record holds: its parents list, tokens and compiled buffers (the block's array too). */
void FreeFunctionEditRecords(CalcEditBlock* block);

/*
** After a calculation's definition or dimension changed: a plain
** calculation gets its type and shown value again; then its dependents:
** plain calculations with parents whose dimension changed, and functions,
** in turn; a dependent of a dimension-dependent construction counts as a
** change. Answers whether anything's dimension changed.
*/
bool RefreshCalculationDependents(SketchObject* object);

/*
** The derivatives that depend on the function (its derivatives, and those
** of the functions and derivatives that depend on it), each once, appended
** to the list. False when memory is short.
*/
bool CollectDerivatives(SketchObject* function, HandleList* derivatives);

/* Registers the operations of undo entry type 16. */
void InstallCalculationEdits();
