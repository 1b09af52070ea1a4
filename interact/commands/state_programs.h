// Command-state programs: most command rows find their menu state by
// running a small program over the selection summary
// (core/commands/selection_summary.h). A program is a list of clauses; a
// clause is a length byte L (the clause's size, L included), its tests
// (an opcode byte and its operands each) and an action. The first clause
// whose tests all hold decides; the last clause of every program has no
// tests and gives the disabled default.
//
// The programs are one table of bytes, compiled at build time from the
// rows' clauses written as "N1=2, N4=1, N7=1: t2 h0 p25; otherwise: t2 off"
// (see state_programs.cpp); the compiler refuses an operand outside its
// array, and CheckStatePrograms walks the bytes again for the tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Opcodes of the clause bytes.
enum StateProgramOp : uint8_t {
  kOpAction = 0,         // text, marks, enabled, handler, parameter high byte, parameter low byte
  kOpCounts = 1,         // k, then k pairs (index, value): N[index] = value, or >= value - 128 with bit 7
  kOpCountPlus = 2,      // a, b, c: N[a] = N[b] + c
  kOpFlagSet = 3,        // f: F[f] is nonzero
  kOpFlagClear = 4,      // f: F[f] is zero
  kOpRelation = 5,       // v: the relation R of the first two selected objects is v
  kOpPredicate = 6,      // p: predicate P[p] answers 1
  kOpCountSum = 7,       // a, k, then k indexes: N[a] = the sum of the k counts
  kOpNotPredicate = 8,   // p: predicate P[p] answers 0
  kOpLineStyle = 9,      // s: the line-style action of rows 81 to 83
};

inline constexpr int32_t kPredicateCount = 16;
inline constexpr int32_t kProgramTextItems = 197;  // string list 1 items 0-196
inline constexpr int32_t kProgramNumberCount = 112;

// Where a program lies in the table.
struct StateProgramSpan {
  uint16_t offset;
  uint16_t length;  // 0: the row has no program
};

/* The whole table of program bytes. */
std::span<const uint8_t> StateProgramBytes();

/* The program of a number (a program row's state argument, its row number); length 0 for none. */
StateProgramSpan StateProgramOf(int32_t number);

/*
** Walks one program's clauses: each length lands on the next clause (the
** last exactly on the program's end), every count index is below 68, every
** flag below 28, every predicate below 16, every text an item of string
** list 1, every handler below 64, and the last clause has no tests. Empty
** when all hold, else what broke first.
*/
std::string CheckStateProgram(std::span<const uint8_t> program);

/*
** State function 1: runs the program of the state argument for the entry.
** With no page, every clause that begins with a test is skipped (except in
** row 91's program); the first clause whose tests hold gives text, marks,
** handler and parameter (for rows with flag 0x08 the parameter's bits 14
** and 15 move to bits 30 and 31). Returns the enabled byte for row 91,
** else the enabled byte when there is a page; the line-style action
** answers for itself.
*/
int32_t EvalCommandStateProgram(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                                uint32_t* parameter);
