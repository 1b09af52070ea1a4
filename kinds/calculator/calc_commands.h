// The calculation commands: New Calculation, New Function, Plot New
// Function, New Parameter and the Edit commands through the calculator
// (CalculatorCommand); the values and functions the calculator may refer to
// and picking them in the sketch while it is open; parameters made from
// inside the calculator; plotting the selected functions with the
// trigonometry question.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "kinds/calc/calc_tokens.h"

struct SketchObject;

// CalculatorCommand's flags (the command's parameter).
enum CalculatorFlag : uint32_t {
  kCalcFlagFunction = 1,
  kCalcFlagEdit = 2,
  kCalcFlagPlot = 4,
  kCalcFlagParameter = 8,
  kCalcFlagMask = 0xF,
};

/*
** Creates or edits a calculation, function or parameter through the
** calculator (flags 0, 1, 5 and 2, 3, 10) or, for a new parameter (8), the
** parameter dialog. A new object is made in one undo step with the
** parameters "New Parameter..." made meanwhile (and its plot for 5); an
** edit is one edit step. Cancel leaves the page as it was: parameters made
** meanwhile are deleted again. Nonzero when something was made or changed.
*/
int32_t CalculatorCommand(uint32_t flags);

/* Plot Functions: the trigonometry question over the selected functions, then their plots. */
int32_t PlotFunctionCommand(uint32_t parameter);

/*
** "New Parameter..." of the calculator's Values menu: the parameter dialog
** for a new parameter (the value 1, the next name of label sequence 0); on
** OK the parameter is made without undo, shown, kept for the command's step
** (mark sets 24 and 22) and appended to the candidate list. The token of its
** value (0x6000 + index), or 0.
*/
CalcToken NewParameterFromCalculator(HandleList* candidates);

/*
** The creation callback of the command's transaction: first the parameters
** the calculator made (mark set 24, in page order), then the calculation
** (row 52 or 75, independent without parents), then its plot (row 76).
*/
SketchObject* CreateCalculationObject(int32_t index, void* data, int32_t* status);

/*
** The candidates of a calculator: every value and function of the page in
** mark set 22, except, when editing, the edited object and everything that
** depends on it; the list holds the selected ones from the last selected to
** the first, then the edited object's parents from the last to the first.
** The edited definition's references are re-indexed to the list. False
** when memory is short.
*/
bool BuildCalcCandidates(SketchObject* edited, CalcDefinition* definition, HandleList* candidates);

/*
** Picking while the calculator is open: the hover test (nonzero for a
** candidate of mark set 22, with the status hint) and the click, which
** finds or appends the object in the candidate list and gives the token to
** insert (0x6000 + index, 0x7000 + index for a function), or 0.
*/
int CalcPickHover(SketchObject* object, void* data);
CalcToken CalcPickObject(SketchObject* object);

/*
** The trigonometry question: on a page measuring degrees, for a definition
** that uses sin, cos, tan, Arcsin, Arccos or Arctan, asks whether to switch
** to radians (143); Yes switches the page and recomputes it, No is
** remembered until the program ends.
*/
void TrigUnitCheck(const CalcDefinition& definition);

/* Forgets the remembered No of the trigonometry question (tests). */
void ResetTrigUnitQuestion();

/* Registers the command handlers and the calculator's source of new parameters. */
void InstallCalculationCommands();
