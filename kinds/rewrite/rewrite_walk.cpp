// The walk of the symbolic rewriting: the buffer and its constant pool, one
// visit of a node (rules applied until none matches), the passes over the
// tree with their limits, and the status turned into the alert.
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/services/ui_dialogs.h"
#include "core/services/ui_services.h"
#include "kinds/rewrite/rewrite_internal.h"

namespace {

// How often the walk asks the progress service: at the first visit, then,
// checked every 64 visits, once 10 ms have passed since the last poll.
constexpr uint32_t kPollCheckVisits = 64;
constexpr uint32_t kPollIntervalMs = 10;
// The token array is shrunk after a changing visit when this much is spare.
constexpr int32_t kSpareTokens = 64;

/* The operands a token takes (0 a leaf), or -1 for a token the rewriting does not know. */
int32_t ArityOf(ExprToken t) {
  const int32_t i = t & kTokenIndexMask;
  switch (t & 0xF000) {
    case kExprOperator: return i < kOpNegate ? 2 : i == kOpNegate ? 1 : -1;
    case kExprFunction: return i <= kFnDerivative ? 1 : -1;
    case kExprCall: return 1;
    case kExprConstant:
    case kExprAngle:
    case kExprDistance:
    case kExprValue: return 0;
    default: return -1;
  }
}

/* Every token known, every constant in the pool, every reference in the parents list, one whole expression. */
bool WellFormed(const RewriteBuffer& b, const HandleList* parents) {
  if (b.count < 1 || !b.tokens) return false;
  if (b.functionMode && b.constantCount < 1) return false;
  const uint32_t references = parents ? ListCount(*parents) : 0;
  for (int32_t k = 0; k < b.count; ++k) {
    const ExprToken t = b.tokens[k];
    const ExprToken cls = t & 0xF000;
    const uint32_t index = t & kTokenIndexMask;
    if (ArityOf(t) < 0) return false;
    if ((cls == kExprConstant || cls == kExprAngle || cls == kExprDistance) && index >= static_cast<uint32_t>(b.constantCount)) {
      return false;
    }
    if ((cls == kExprValue || cls == kExprCall) && index >= references) return false;
  }
  return RewriteSubtreeStart(b.tokens, b.count - 1) == 0;
}

/* Asks the progress service whether to go on, at most every 10 ms. */
void Poll(RewriteRun* run) {
  if (!run->progress) return;
  const uint32_t visit = run->visits++;
  if (visit != 0) {
    if (visit % kPollCheckVisits != 0) return;
    if (GetTickCount() - run->lastPollTick < kPollIntervalMs) return;
  }
  run->lastPollTick = GetTickCount();
  if (!UpdateProgress(0, run->progress)) run->status = kRewriteInterrupted;
}

/*
** One visit of the node at *position: the rules of its list applied until
** none matches; the 302nd match in one visit is the limit. *position
** follows the node.
*/
void RewriteAtNode(RewriteRun* run, int32_t* position) {
  Poll(run);
  if (run->status >= kRewriteLimits) return;
  int32_t matches = 0;
  bool changed = false;
  while (run->status < kRewriteLimits) {
    MatchState state;
    int32_t first = *position;
    const uint16_t* words = RewriteExpression(run, &first, &state);
    if (!words) break;
    if (++matches > kMaxRewritesPerVisit) {
      run->status = kRewriteLimits;
      break;
    }
    if (run->status == kRewriteUnchanged) run->status = kRewriteChanged;
    if (!BuildReplacement(run, words, first, position, state)) break;
    changed = true;
  }
  RewriteBuffer* b = run->buffer;
  if (changed && b->capacity > b->count + kSpareTokens) {
    ExprToken* block = b->tokens;
    if (EngineReallocT(&block, static_cast<size_t>(b->count) * sizeof(ExprToken), false)) {
      b->tokens = block;
      b->capacity = b->count;
    }
  }
}

// A node of the walk: its distance from the buffer's end (which a rewrite
// inside the node's subtree never changes) and how far its visit went.
struct WalkFrame {
  int32_t distance;
  int32_t phase;  // 0 first visit, 1 right operand walked, 2 operands walked
};

/*
** One pass: every node a top-down visit, then its operands (the right one
** first), then a bottom-up visit; a leaf a second visit as a leaf. The
** stack is explicit, so no depth of the tree is too deep.
*/
void WalkOnce(RewriteRun* run, bool differentiate) {
  const uint16_t bit0 = differentiate ? 1 : 0;
  WalkFrame* stack = nullptr;
  int32_t depth = 0, room = 0;
  auto push = [&](int32_t distance) {
    if (depth >= room) {
      const int32_t grown = room < 32 ? 32 : room * 2;
      if (!EngineReallocT(&stack, static_cast<size_t>(grown) * sizeof(WalkFrame), false)) {
        run->status = kRewriteOutOfMemory;
        return false;
      }
      room = grown;
    }
    stack[depth++] = {distance, 0};
    return true;
  };
  RewriteBuffer* b = run->buffer;
  push(0);
  while (depth > 0 && run->status < kRewriteLimits) {
    WalkFrame& f = stack[depth - 1];
    int32_t position = b->count - 1 - f.distance;
    switch (f.phase) {
      case 0: {
        run->mode = static_cast<uint16_t>(kVisitTopDown & ~1u) | bit0;
        RewriteAtNode(run, &position);
        if (run->status >= kRewriteLimits) break;
        const int32_t arity = ArityOf(b->tokens[position]);
        if (arity <= 0) {
          if (differentiate) {
            run->mode = kVisitLeaf;
            RewriteAtNode(run, &position);
          }
          --depth;
          break;
        }
        f.phase = arity == 2 ? 1 : 2;
        push(f.distance + 1);
        break;
      }
      case 1: {
        const int32_t rightStart = CachedSubtreeStart(run, position - 1);
        if (rightStart <= 0) {
          run->status = kRewriteLimits;
          break;
        }
        f.phase = 2;
        push(b->count - rightStart);  // the left operand ends just before the right one
        break;
      }
      default:
        run->mode = static_cast<uint16_t>(kVisitBottomUp & ~1u) | bit0;
        RewriteAtNode(run, &position);
        --depth;
        break;
    }
  }
  EngineFree(stack);
}

}  // namespace

int32_t RewriteSubtreeStart(const ExprToken* tokens, int32_t last) {
  int32_t needed = 1;
  for (int32_t k = last; k >= 0; --k) {
    const int32_t arity = ArityOf(tokens[k]);
    if (arity < 0) return -1;
    needed += arity - 1;
    if (needed == 0) return k;
  }
  return -1;
}

int32_t CachedSubtreeStart(RewriteRun* run, int32_t last) {
  const RewriteBuffer& b = *run->buffer;
  if (last < 0 || last >= b.count) return -1;
  if (run->startCapacity < b.count) {
    const int32_t grown = b.count + b.count / 2 + 16;
    int32_t* starts = run->starts;
    uint32_t* generations = run->startGenerations;
    if (!EngineReallocT(&starts, static_cast<size_t>(grown) * sizeof(int32_t), false)) {
      return RewriteSubtreeStart(b.tokens, last);
    }
    run->starts = starts;
    if (!EngineReallocT(&generations, static_cast<size_t>(grown) * sizeof(uint32_t), false)) {
      return RewriteSubtreeStart(b.tokens, last);
    }
    for (int32_t i = run->startCapacity; i < grown; ++i) generations[i] = 0;
    run->startGenerations = generations;
    run->startCapacity = grown;
  }
  if (run->startGenerations[last] == run->generation + 1) return run->starts[last];
  const int32_t start = RewriteSubtreeStart(b.tokens, last);
  run->starts[last] = start;
  run->startGenerations[last] = run->generation + 1;
  return start;
}

bool LoadRewriteBuffer(RewriteBuffer* buffer, const CompiledExpression& expression, bool functionMode) {
  *buffer = RewriteBuffer{};
  buffer->functionMode = functionMode ? 1 : 0;
  const int32_t count = expression.tokenCount > 0 ? expression.tokenCount : 0;
  int32_t constants = expression.constantCount > 0 ? expression.constantCount : 0;
  const bool variableSlot = functionMode && constants == 0;
  if (variableSlot) constants = 1;
  buffer->tokens = static_cast<ExprToken*>(EngineAlloc(static_cast<size_t>(count > 0 ? count : 1) * sizeof(ExprToken), 0));
  buffer->constants = static_cast<double*>(EngineAlloc(static_cast<size_t>(constants > 0 ? constants : 1) * sizeof(double), kAllocZeroFill));
  if (!buffer->tokens || !buffer->constants) {
    FreeRewriteBuffer(buffer);
    return false;
  }
  if (count > 0) std::memcpy(buffer->tokens, expression.tokens, static_cast<size_t>(count) * sizeof(ExprToken));
  if (!variableSlot && constants > 0) {
    std::memcpy(buffer->constants, expression.constants, static_cast<size_t>(constants) * sizeof(double));
  }
  buffer->count = buffer->capacity = count;
  buffer->constantCount = buffer->constantCapacity = constants;
  return true;
}

void FreeRewriteBuffer(RewriteBuffer* buffer) {
  EngineFree(buffer->tokens);
  EngineFree(buffer->constants);
  const int32_t mode = buffer->functionMode;
  *buffer = RewriteBuffer{};
  buffer->functionMode = mode;
}

namespace {

void CollectUnusedIn(RewriteBuffer* b, ExprToken* extra, int32_t extraCount) {
  const int32_t n = b->constantCount;
  if (n == 0) return;
  auto* map = static_cast<int32_t*>(EngineAlloc(static_cast<size_t>(n) * sizeof(int32_t), kAllocZeroFill));
  if (!map) return;  // nothing collected: the pool stays as it is
  auto mark = [&](const ExprToken* tokens, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
      const ExprToken cls = tokens[k] & 0xF000;
      const int32_t i = tokens[k] & kTokenIndexMask;
      if ((cls == kExprConstant || cls == kExprAngle || cls == kExprDistance) && i < n) map[i] = 1;
    }
  };
  mark(b->tokens, b->count);
  if (extra) mark(extra, extraCount);
  if (b->functionMode) map[0] = 1;
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!map[i]) {
      map[i] = -1;
      continue;
    }
    b->constants[kept] = b->constants[i];
    map[i] = kept++;
  }
  auto renumber = [&](ExprToken* tokens, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
      const ExprToken cls = tokens[k] & 0xF000;
      const int32_t i = tokens[k] & kTokenIndexMask;
      if ((cls == kExprConstant || cls == kExprAngle || cls == kExprDistance) && i < n) {
        tokens[k] = static_cast<ExprToken>(cls + map[i]);
      }
    }
  };
  renumber(b->tokens, b->count);
  if (extra) renumber(extra, extraCount);
  b->constantCount = kept;
  EngineFree(map);
}

}  // namespace

void CollectUnusedConstants(RewriteBuffer* buffer) { CollectUnusedIn(buffer, nullptr, 0); }

int32_t FindOrAddConstantKeeping(RewriteBuffer* b, double value, ExprToken* extra, int32_t extraCount) {
  for (int32_t i = b->functionMode ? 1 : 0; i < b->constantCount; ++i) {
    if (b->constants[i] == value) return i;
  }
  if (b->constantCount >= kMaxRewriteConstants) {
    CollectUnusedIn(b, extra, extraCount);
    if (b->constantCount >= kMaxRewriteConstants) return -1;
  }
  if (b->constantCount >= b->constantCapacity) {
    const int32_t grown = b->constantCapacity < 16 ? 16 : b->constantCapacity * 2;
    double* block = b->constants;
    if (!EngineReallocT(&block, static_cast<size_t>(grown) * sizeof(double), false)) return -2;
    b->constants = block;
    b->constantCapacity = grown;
  }
  b->constants[b->constantCount] = value;
  return b->constantCount++;
}

int32_t FindOrAddConstant(RewriteBuffer* buffer, double value) {
  return FindOrAddConstantKeeping(buffer, value, nullptr, 0);
}

int32_t ApplyRewriteRules(RewriteBuffer* buffer, HandleList* parents, bool differentiate, bool functionMode,
                          ProgressRecord* progress) {
  RewriteRun run = {};
  run.buffer = buffer;
  run.parents = parents;
  run.progress = progress;
  buffer->functionMode = functionMode ? 1 : 0;
  if (!WellFormed(*buffer, parents)) {
    run.status = kRewriteLimits;
  } else {
    for (int32_t pass = 0;; ++pass) {
      if (pass >= kMaxRewritePasses) {
        run.status = kRewriteLimits;
        break;
      }
      run.status = kRewriteUnchanged;
      WalkOnce(&run, differentiate);
      if (run.status != kRewriteChanged) break;
    }
  }
  EngineFree(run.scratch);
  EngineFree(run.starts);
  EngineFree(run.startGenerations);
  switch (run.status) {
    case kRewriteUnchanged:
      CollectUnusedConstants(buffer);
      return 0;
    case kRewriteInterrupted:
      FreeRewriteBuffer(buffer);
      if (parents) ListFree(parents);
      return kAlertInterrupted;
    case kRewriteOutOfMemory:
      FreeRewriteBuffer(buffer);
      if (parents) ListFree(parents);
      return kAlertOutOfMemory;
    default:
      FreeRewriteBuffer(buffer);
      if (parents) ListFree(parents);
      return kAlertTooComplex;
  }
}
