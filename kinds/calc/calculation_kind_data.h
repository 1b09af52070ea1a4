// The kind data of calculations, functions and parameters (kind 11): the
// value part shared with measurements, then the definition the user typed,
// its compiled form, the call cache of a function and a parameter's
// settings.
#pragma once

#include <cstdint>

#include "kinds/calc/calc_compile.h"
#include "kinds/calc/calc_tokens.h"
#include "kinds/data/value_kind_data.h"

// The last call of a function object: an argument equal to the last one
// answers from here. Cleared whenever the function is recomputed.
struct CallCache {
  double lastResult;
  double lastArgument;
  int32_t lastDefined;
  int32_t valid;
};

// A parameter's settings: in the order of the stored record's fixed part.
struct ParameterSettings {
  uint16_t flags;
  uint16_t reserved[3];
  double increment;   // keyboard increment
  double rangeStart;
  double rangeEnd;
  double speed;
  double period;      // speed period in seconds
};
static_assert(sizeof(ParameterSettings) == 48, "the settings block is 48 bytes");

struct CalculationKindData {
  ValueObjectData value;
  int32_t form;          // FunctionForm
  int32_t tokenCount;
  CalcToken* tokens;     // the definition; its references index the parents list; owned
  CompiledExpression compiled;
  CallCache cache;
  ParameterSettings settings;
  int32_t buildingText;  // set while a function builds its shown definition (no re-entry)
  int32_t inCall;        // set while a call evaluates this function (a call of itself is undefined)
};
