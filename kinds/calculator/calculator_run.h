// What the calculation commands share while a calculator runs: the object
// edited (null for a new one), and the least stand-in of construction
// recipe 111 until the engine's recipes are registered.
#pragma once

#include <cstdint>

struct SketchObject;

struct CalculatorRun {
  bool open;             // a calculator runs: picking and "New Parameter..." act
  SketchObject* edited;  // the object edited, or null
};

CalculatorRun& CurrentCalculatorRun();

/*
** Plots the selected functions on the marked coordinate system, one plot
** (row 76: the function and the system) each, in one undo step: recipe
** 111's construction. The engine's recipe handler runs it when it is
** registered (command slot 0); this stand-in otherwise. Nonzero when
** something was made.
*/
int32_t PlotSelectedFunctions();
