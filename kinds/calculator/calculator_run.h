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

