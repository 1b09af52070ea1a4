// Feeds token arrays to the calculation compiler and evaluator, as stored
// definitions reach them from files. The input is read as 16-bit tokens
// (little-endian); the first byte chooses the form. Candidates are two value
// objects and a function object of a page.
//
// Checked: compiling only and compiling with outputs give the same code;
// a compiled list is one operand (OperandSpan reaches its start), refers
// only to its parents and evaluates to a defined value or undefined,
// the same after the multiplications are made explicit; nothing is left
// allocated.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "fuzz/fuzz_objects.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/calc/calc_evaluate.h"
#include "kinds/data/object_values.h"
#include "kinds/install_kinds.h"

namespace {

constexpr size_t kMaxTokens = 512;

struct Page {
  Sketch* sketch = nullptr;
  SketchObject* values[2] = {};
  HandleList candidates = 0;
};

bool ReadValue(const SketchObject* o, double* v) {
  *v = o ? o->changeCounter * 0.5 : 0;
  return o && o->defined;
}

Page& TestPage() {
  static Page page = [] {
    Page p;
    InstallConstructionKinds();
    SetObjectValueReader(ReadValue);
    p.sketch = NewSketch(0, nullptr);
    if (!p.sketch) std::abort();
    SetCurrentPage(p.sketch);
    SetCurrentPageUnits({kUnitCentimetres, kAngleDegrees});
    p.values[0] = MakeBareObject(kKindMeasurement, 43);
    p.values[0]->changeCounter = 7;
    p.values[1] = MakeBareObject(kKindMeasurement, 44);
    p.values[1]->changeCounter = -3;
    for (SketchObject* o : p.values) {
      if (!ListAppendObject(&p.candidates, o)) std::abort();
    }
    return p;
  }();
  return page;
}

/* Compiles the definition both ways and evaluates it; the value in *value, NaN when undefined. */
int32_t CompileAndEvaluate(CalcDefinition* d, HandleList candidates, double* value) {
  int32_t at = 0;
  const int32_t checked = CompileCalculation(d, candidates, nullptr, nullptr, nullptr, &at);
  if (at < 0 || at > d->count) std::abort();
  CompiledExpression c = {};
  HandleList parents = 0;
  const int32_t code = CompileCalculation(d, candidates, nullptr, &c, &parents, &at);
  if (code != checked && code != kCompileOutOfMemory) std::abort();
  *value = std::nan("");
  if (code != kCompileOk) {
    if (c.tokens || parents) std::abort();  // a failed compile leaves nothing
    return code;
  }
  if (c.tokenCount < 1 || OperandSpan(c.tokens, c.tokenCount - 1) != 0) std::abort();
  for (int32_t i = 0; i < c.tokenCount; ++i) {
    const ExprToken t = c.tokens[i];
    const int32_t cls = t & 0xF000, index = t & kTokenIndexMask;
    if ((cls == kExprValue || cls == kExprCall) && static_cast<uint32_t>(index) >= ListCount(parents)) std::abort();
    if ((cls == kExprConstant || cls == kExprAngle || cls == kExprDistance) && index >= c.constantCount) std::abort();
  }
  double v = 0;
  if (EvaluateCalculation(&c, ParentsOfList(parents), &v)) {
    if (std::isnan(v)) std::abort();  // a NaN is never a defined value
    *value = v;
  }
  AnalyseDimension(&c, parents, nullptr);
  FreeCompiledExpression(&c);
  ListFree(&parents);
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Page& page = TestPage();
  if (size < 1) return 0;
  const int32_t form = data[0] % kFunctionFormCount;
  const size_t count = std::min((size - 1) / 2, kMaxTokens);
  const int64_t before = EngineLiveBlocks();
  {
    CalcDefinition d = {form, 0, nullptr, 0};
    if (!ReserveCalcTokens(&d, static_cast<int32_t>(count))) return 0;
    for (size_t i = 0; i < count; ++i) {
      uint16_t t;
      std::memcpy(&t, data + 1 + 2 * i, 2);
      // Keep most tokens in the classes the calculator makes, so that inputs
      // reach deep into the parser; every tenth stays as it came.
      if (i % 10 != 9) t = static_cast<uint16_t>((t & 0x7300) | (t & 0x000F));
      d.tokens[d.count++] = t;
    }
    // The copy is taken first: compiling with outputs rewrites the references to the parents list.
    CalcDefinition explicitTimes = {};
    const bool copied = CopyCalcDefinition(&explicitTimes, d);
    double value = 0;
    const int32_t code = CompileAndEvaluate(&d, page.candidates, &value);
    if (copied && MakeMultiplicationExplicit(&explicitTimes)) {
      double again = 0;
      const int32_t code2 = CompileAndEvaluate(&explicitTimes, page.candidates, &again);
      if (code == kCompileOk && code2 == kCompileOk && !(value == again || (std::isnan(value) && std::isnan(again)))) {
        std::abort();  // an explicit times changes nothing
      }
    }
    FreeCalcDefinition(&explicitTimes);
    FreeCalcDefinition(&d);
  }
  if (EngineLiveBlocks() != before) std::abort();
  return 0;
}
