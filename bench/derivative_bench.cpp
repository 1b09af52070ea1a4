// Symbolic rewriting and derivatives: the exact derivative of a 40-token
// function (a degree-6 polynomial times sin(2x) over 1 + x ^ 2: rewritten
// inside D and written back as calculator tokens), an input whose rewriting
// runs into the limits (132) with and without the progress poll, and sums
// of 10, 50 and 100 summands put into canonical order (which swaps
// neighbours, so it grows faster than the sum).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/services/progress_record.h"
#include "core/services/ui_services.h"
#include "kinds/calc/calc_compile.h"
#include "kinds/definitions/infix_writer.h"
#include "kinds/rewrite/rewrite.h"

namespace {

/* Calculator tokens of a function text: digits, x, + - * / ^, brackets and sin(. */
std::vector<CalcToken> Typed(const std::string& text) {
  std::vector<CalcToken> out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') out.push_back(static_cast<CalcToken>(c - '0'));
    else if (c == 'x') out.push_back(kTokenVariable);
    else if (c == '(') out.push_back(kTokenOpen);
    else if (c == ')') out.push_back(kTokenClose);
    else if (text.compare(i, 4, "sin(") == 0) out.push_back(FunctionToken(kFnSin)), i += 3;
    else out.push_back(OperatorToken(static_cast<int32_t>(std::string("+-*/^").find(c))));
  }
  return out;
}

/* The compiled function of the text, inside D when asked. */
CompiledExpression Compiled(const std::string& text, bool inD) {
  std::vector<CalcToken> tokens = Typed(text);
  CalcDefinition d = {kFormYOfX, 0, nullptr, 0};
  ReserveCalcTokens(&d, static_cast<int32_t>(tokens.size()));
  for (CalcToken t : tokens) d.tokens[d.count++] = t;
  MakeMultiplicationExplicit(&d);
  CompiledExpression c = {};
  HandleList parents = 0;
  int32_t at = 0;
  CompileCalculation(&d, 0, nullptr, &c, &parents, &at);
  FreeCalcDefinition(&d);
  if (inD) {
    EngineReallocT(&c.tokens, static_cast<size_t>(c.tokenCount + 1) * sizeof(ExprToken), false);
    c.tokens[c.tokenCount++] = kExprFunction + kFnDerivative;
  }
  return c;
}

void BM_ExactDerivativeOf40Tokens(benchmark::State& state) {
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  const std::string text = "(x^6+2*x^5-x^4+3*x^3-x^2-1)*sin(2x)/(1+x^2)";
  if (Typed(text).size() != 40) state.SkipWithError("the function is not 40 tokens");
  CompiledExpression c = Compiled(text, true);
  int64_t tokens = 0;
  for (auto _ : state) {
    RewriteBuffer b;
    LoadRewriteBuffer(&b, c, true);
    if (ApplyRewriteRules(&b, nullptr, true, true, nullptr) != 0) {
      state.SkipWithError("the derivative is not exact");
      break;
    }
    CalcDefinition written = {kFormYOfX, 0, nullptr, 0};
    WriteInfixTokens(b, &written, b.count - 1, 0);
    tokens = written.count;
    FreeCalcDefinition(&written);
    FreeRewriteBuffer(&b);
  }
  state.counters["written_tokens"] = static_cast<double>(tokens);
  FreeCompiledExpression(&c);
}
BENCHMARK(BM_ExactDerivativeOf40Tokens)->Unit(benchmark::kMillisecond);

// A cheap progress service: the steady clock and a step that always goes on.
uint32_t Tick() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
bool GoOn(int32_t, ProgressRecord*) { return true; }

void BM_RewriteIntoTheLimits(benchmark::State& state) {
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  const bool poll = state.range(0) != 0;
  UiServices services = {};
  services.GetTickCount = Tick;
  services.UpdateProgress = GoOn;
  const UiServices* previous = InstallUiServices(&services);
  ProgressRecord progress = {};
  CompiledExpression c = Compiled("((x^2+x+1)^13)^8", true);
  for (auto _ : state) {
    RewriteBuffer b;
    LoadRewriteBuffer(&b, c, true);
    if (ApplyRewriteRules(&b, nullptr, true, true, poll ? &progress : nullptr) != kAlertTooComplex) {
      state.SkipWithError("the limits were not reached");
      FreeRewriteBuffer(&b);
      break;
    }
  }
  InstallUiServices(previous);
  FreeCompiledExpression(&c);
}
BENCHMARK(BM_RewriteIntoTheLimits)->Arg(0)->Arg(1)->ArgName("poll")->Unit(benchmark::kMillisecond);

void BM_OrderASum(benchmark::State& state) {
  SetCurrentPageUnits({kUnitPixels, kAngleRadians});
  // x ^ n + ... + x ^ 2 + x: every summand in the wrong place.
  std::string text;
  for (int64_t k = state.range(0); k >= 2; --k) text += "x^" + std::to_string(k) + "+";
  text += "x";
  CompiledExpression c = Compiled(text, false);
  for (auto _ : state) {
    RewriteBuffer b;
    LoadRewriteBuffer(&b, c, true);
    ApplyRewriteRules(&b, nullptr, true, true, nullptr);
    FreeRewriteBuffer(&b);
  }
  state.SetComplexityN(state.range(0));
  FreeCompiledExpression(&c);
}
BENCHMARK(BM_OrderASum)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
