// Feeds token buffers to the symbolic rewriting and the infix writer, as a
// damaged function's compiled tokens reach them through a derivative: the
// buffer (optionally inside D) and the compiled bodies of two function
// objects it may call (which may call each other) come from the input,
// with operators, functions, constants of the three classes, value and call
// references and raw tokens, well formed or not.
//
// Checked: no read outside any buffer (the sanitizers); ApplyRewriteRules
// answers 0, 132, 134 or 100, and frees the buffer on a failure; a
// rewritten buffer is written out as calculator tokens that compile against
// its parents list, unless the calculator could not read it back anyway (a
// constant that is no number, a D left on a call of no function, nesting
// deeper than the compiler's stack); nothing is left allocated.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "fuzz/fuzz_objects.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/object_values.h"
#include "kinds/definitions/infix_writer.h"
#include "kinds/install_kinds.h"
#include "kinds/rewrite/rewrite.h"

namespace {

constexpr int32_t kConstants = 5;  // the variable's slot and four numbers from the input

struct Page {
  Sketch* sketch = nullptr;
  SketchObject* functions[2] = {};
  SketchObject* value = nullptr;
};

bool ReadValue(const SketchObject* o, double* v) {
  *v = 1.5;
  return o != nullptr;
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
    p.value = MakeBareObject(kKindMeasurement, 43);
    for (SketchObject*& f : p.functions) f = MakeBareObject(kKindCalculation, 54);
    // Each function's references: the value, then the other function (so they may call each other).
    for (int i = 0; i < 2; ++i) {
      if (!ListAppendObject(&p.functions[i]->parents, p.value) ||
          !ListAppendObject(&p.functions[i]->parents, p.functions[1 - i])) {
        std::abort();
      }
    }
    return p;
  }();
  return page;
}

// Reads the input as it goes; past its end everything is 0.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

/* One token of a class the input chooses. */
ExprToken NextToken(Input* in) {
  const uint8_t a = in->Byte(), b = in->Byte();
  switch (a % 8) {
    case 0: return static_cast<ExprToken>(kExprOperator + b % 7);     // 6 is no operator
    case 1: return static_cast<ExprToken>(kExprFunction + b % 15);    // 14 is no function
    case 2: return static_cast<ExprToken>(kExprConstant + b % 6);     // 5 lies past the pool
    case 3: return static_cast<ExprToken>(kExprAngle + 1 + b % 4);
    case 4: return static_cast<ExprToken>(kExprDistance + 1 + b % 4);
    case 5: return static_cast<ExprToken>(kExprValue + b % 3);
    case 6: return static_cast<ExprToken>(kExprCall + b % 3);
    default: return static_cast<ExprToken>(a | b << 8);
  }
}

std::vector<ExprToken> Tokens(Input* in, uint8_t count) {
  std::vector<ExprToken> tokens;
  for (uint8_t i = 0; i < count; ++i) tokens.push_back(NextToken(in));
  return tokens;
}

/* Gives the function a compiled body (tokens and the shared constants) of its own blocks. */
void SetBody(SketchObject* f, const std::vector<ExprToken>& tokens, const double* constants) {
  CalculationKindData* d = KindData<CalculationKindData>(f);
  FreeCompiledExpression(&d->compiled);
  d->form = kFormYOfX;
  d->compiled.tokens = static_cast<ExprToken*>(EngineAlloc(sizeof(ExprToken) * (tokens.size() + 1), 0));
  d->compiled.constants = static_cast<double*>(EngineAlloc(sizeof(double) * kConstants, 0));
  if (!d->compiled.tokens || !d->compiled.constants) std::abort();
  if (!tokens.empty()) std::memcpy(d->compiled.tokens, tokens.data(), sizeof(ExprToken) * tokens.size());
  std::memcpy(d->compiled.constants, constants, sizeof(double) * kConstants);
  d->compiled.tokenCount = static_cast<int32_t>(tokens.size());
  d->compiled.constantCount = kConstants;
}

bool AnyConstantNotFinite(const RewriteBuffer& b) {
  for (int32_t k = 0; k < b.count; ++k) {
    const ExprToken cls = b.tokens[k] & 0xF000, i = b.tokens[k] & kTokenIndexMask;
    const bool constant = cls == kExprConstant || cls == kExprAngle || cls == kExprDistance;
    if (constant && !(cls == kExprConstant && i == 0) && i < b.constantCount && !std::isfinite(b.constants[i])) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 2048) return 0;
  Page& page = TestPage();
  Input in{data, size};
  const uint8_t flags = in.Byte();
  const uint8_t n1 = in.Byte() % 24, n2 = in.Byte() % 24, n = in.Byte() % 48;
  double constants[kConstants] = {0};
  for (int i = 1; i < kConstants; ++i) {
    uint8_t bytes[8];
    for (uint8_t& b : bytes) b = in.Byte();
    std::memcpy(&constants[i], bytes, 8);
    if (!(flags & 0x80) && !std::isfinite(constants[i])) constants[i] = i;  // mostly numbers
  }
  SetBody(page.functions[0], Tokens(&in, n1), constants);
  SetBody(page.functions[1], Tokens(&in, n2), constants);
  std::vector<ExprToken> tokens = Tokens(&in, n);
  if (flags & 1) tokens.push_back(kExprFunction + kFnDerivative);
  if (tokens.empty()) tokens.push_back(kExprConstant);

  const int64_t live = EngineLiveBlocks();
  {
    CompiledExpression source = {tokens.data(), constants, static_cast<int32_t>(tokens.size()), kConstants, 0, 0, 0};
    RewriteBuffer b;
    if (!LoadRewriteBuffer(&b, source, true)) std::abort();
    HandleList parents = 0;
    if (!ListAppendObject(&parents, page.functions[0]) || !ListAppendObject(&parents, page.functions[1]) ||
        !ListAppendObject(&parents, page.value)) {
      std::abort();
    }
    const int32_t r = ApplyRewriteRules(&b, &parents, true, true, nullptr);
    if (r != 0 && r != kAlertTooComplex && r != kAlertInterrupted && r != kAlertOutOfMemory) std::abort();
    if (r != 0) {
      if (b.tokens || b.constants || parents) std::abort();  // freed on a failure
    } else {
      CalcDefinition written = {kFormYOfX, 0, nullptr, 0};
      const bool wrote = WriteInfixTokens(b, &written, b.count - 1, 0);
      bool derivativeLeft = false;
      for (int32_t k = 0; k < written.count; ++k) derivativeLeft |= written.tokens[k] == kClassFunction + kFnDerivative;
      if (wrote && written.count > 0) {
        CompiledExpression compiled = {};
        HandleList compiledParents = 0;
        int32_t at = 0;
        const int32_t c = CompileCalculation(&written, parents, nullptr, &compiled, &compiledParents, &at);
        if (c != kCompileOk && c != kCompileTooDeep && !derivativeLeft && !AnyConstantNotFinite(b)) {
          fprintf(stderr, "compile %d at %d:", c, at);
          for (int32_t k = 0; k < written.count; ++k) fprintf(stderr, " %x", written.tokens[k]);
          fprintf(stderr, "\nbuffer:");
          for (int32_t k = 0; k < b.count; ++k) fprintf(stderr, " %x", b.tokens[k]);
          fprintf(stderr, "\n");
          std::abort();
        }
        FreeCompiledExpression(&compiled);
        ListFree(&compiledParents);
      } else if (wrote && !AnyConstantNotFinite(b)) {
        std::abort();  // a well formed buffer always writes something
      }
      FreeCalcDefinition(&written);
      FreeRewriteBuffer(&b);
      ListFree(&parents);
    }
  }
  if (EngineLiveBlocks() != live) std::abort();
  return 0;
}
