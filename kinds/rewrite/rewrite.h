// Symbolic rewriting: an expression held as postfix expression tokens (the
// compiled form of kinds/calc/calc_compile.h) is transformed by a fixed
// table of pattern rules until no rule applies. The rules differentiate
// (the operator D, 0x200D), expand calls of function objects into their
// definitions, fold numbers, keep fractions of whole numbers exact, collect
// like terms and factors, and put sums and products into one canonical
// order. The derivatives (kinds/definitions/) drive it.
//
// The rule table is data (rewrite_rules.cpp), turned into rule words by a
// builder that runs at compile time; rewrite_match.cpp matches a node
// against a list, rewrite_build.cpp writes a replacement, rewrite_walk.cpp
// walks the tree with its limits.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "kinds/calc/calc_compile.h"

struct ProgressRecord;

// The status of a run: 0 unchanged, 1 changed; 2 and above stop all rewriting.
enum RewriteStatus : int32_t {
  kRewriteUnchanged = 0,
  kRewriteChanged = 1,
  kRewriteLimits = 2,        // too many passes or rewrites at one node, or a malformed buffer
  kRewritePoolFull = 5,      // the constant pool holds its 4095 entries
  kRewriteInterrupted = 6,   // the progress poll asked to stop
  kRewriteOutOfMemory = 7,
};

// What ApplyRewriteRules answers: 0 or the alert of its status.
inline constexpr int32_t kAlertTooComplex = 132;
inline constexpr int32_t kAlertInterrupted = 134;
inline constexpr int32_t kAlertOutOfMemory = 100;

// The limits that end every pathological input.
inline constexpr int32_t kMaxRewritePasses = 20001;
inline constexpr int32_t kMaxRewritesPerVisit = 301;
inline constexpr int32_t kMaxRewriteConstants = 4095;

// The working buffer: postfix tokens (the root is the last) and a pool of
// constants that class 0x3000, 0x4000 and 0x5000 tokens index. In function
// mode constant 0 is the variable x: never a number, never removed, never
// reused. Both blocks are engine memory owned by the buffer.
struct RewriteBuffer {
  ExprToken* tokens;
  int32_t count;
  int32_t capacity;
  double* constants;
  int32_t constantCount;
  int32_t constantCapacity;
  int32_t functionMode;  // nonzero: constant 0 is the variable
};

/*
** Loads a copy of a compiled expression into an empty buffer (function mode
** as given; in function mode the pool has at least the variable's slot).
** False when memory is short (the buffer stays empty).
*/
bool LoadRewriteBuffer(RewriteBuffer* buffer, const CompiledExpression& expression, bool functionMode);

/* Frees both blocks and empties the buffer. */
void FreeRewriteBuffer(RewriteBuffer* buffer);

/*
** Rewrites the buffer until no rule applies: passes over the whole tree
** while a pass changed something, at most 20001, at most 301 rewrites at a
** node in one visit, at most 4095 constants. parents is the list the
** buffer's value and call references index (the derivative's references);
** expanding a call adds the callee's references to it. The progress record
** (null: none) is polled at the node visits. A buffer with a token the
** rewriting does not know, a constant outside its pool or a reference
** outside the parents list is malformed. Answers 0, or 132 (limits, a
** malformed buffer, a full pool), 134 (interrupted) or 100 (out of memory);
** on a failure the buffer and the parents list are freed.
*/
int32_t ApplyRewriteRules(RewriteBuffer* buffer, HandleList* parents, bool differentiate, bool functionMode,
                          ProgressRecord* progress);

/*
** The pool index of the value: an equal number is reused (from index 1 in
** function mode), else it is appended. With 4095 entries in use the unused
** ones are collected first. -1 when the pool is still full; -2 when memory
** is short.
*/
int32_t FindOrAddConstant(RewriteBuffer* buffer, double value);

/* Drops the constants no token refers to (keeping the variable), renumbering the tokens. */
void CollectUnusedConstants(RewriteBuffer* buffer);

/*
** The index of the first token of the subtree that ends at token last, or
** -1 when the tokens run out first or a token is none the rewriting knows
** (a malformed buffer): never a read before index 0.
*/
int32_t RewriteSubtreeStart(const ExprToken* tokens, int32_t last);
