// The payload of old measurements and calculations: the measurement type
// byte, the two names, a flag and, for calculations, the stored tokens
// (kinds/values/old_calc_tokens.h).
//
//   native   7 bytes {u8 type t, 6 bytes}, two names each a u8 length and
//            its characters, u8 flag; calculations then 5 bytes, u16 token
//            count, the tokens as u16
//   swapped  8 bytes, the names in fixed fields of 255 and 251 bytes (a
//            length byte and the characters), u8 flag; calculations 6
//            bytes, u16 count, the tokens
#include "kinds/values/old_value_payload.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/document/previous/old_document.h"
#include "core/document/previous/old_payloads.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "kinds/values/old_calc_tokens.h"

namespace {

constexpr int32_t kTypeValue = 28;
constexpr uint32_t kHeadBytes = 7, kSwappedHeadBytes = 8;
constexpr uint32_t kSwappedFirstName = 255, kSwappedSecondName = 251;
constexpr uint32_t kCalcGapBytes = 5, kSwappedCalcGapBytes = 6;
constexpr uint8_t kCalculationType = 12;

// clang-format off
// measurement type byte t (0-20)  ->  {construction code, parent order}
constexpr OldConstruction kMeasureTypes[] = {
  {40, 0}, {41, 1}, {43, 0}, {44, 0}, {45, 0}, {46, 0}, {47, 4}, {48, 4}, {49, 0}, {50, 0},   //  0- 9
  {42, 1}, {51, 0}, {52, 0}, {51, 0}, {47, 0}, {48, 0}, {53, 0}, {54, 0}, {55, 0}, {47, 0},   // 10-19
  {48, 0},                                                                                    // 20
};
// clang-format on
static_assert(kMeasureTypes[kCalculationType].code == kCodeCalculation, "type 12 is the calculation");

// What the payload keeps from its read to its finish.
struct ValueState {
  uint8_t measureType;
  uint16_t tokenCount;
  uint16_t tokens[kOldCalcTokenLimit];
  CalculationDefinition definition;  // a calculation's creation argument, once made
};

ValueState* StateOf(OldObjectRead* read) { return static_cast<ValueState*>(read->state); }

/* A native name: a length byte and that many characters, into out (NUL-terminated, size 256). */
ResultCode ReadCountedName(OldObjectRead* read, char* out) {
  uint8_t length = 0;
  ResultCode r = ReadOldFields(read, &length, 1, nullptr);
  if (r == kResultOk) r = ReadOldFields(read, reinterpret_cast<uint8_t*>(out), length, nullptr);
  out[r == kResultOk ? length : 0] = '\0';
  return r;
}

/* A swapped name: a field of size bytes holding a length byte and up to size - 1 characters. */
ResultCode ReadFixedName(OldObjectRead* read, uint32_t size, char* out) {
  uint8_t field[kSwappedFirstName];
  ResultCode r = ReadOldFields(read, field, size, nullptr);
  const size_t length = r == kResultOk ? std::min<size_t>(field[0], size - 1) : 0;
  std::memcpy(out, field + 1, length);
  out[length] = '\0';
  return r;
}

/* The first name without its trailing blanks and equals signs. */
std::string_view TrimmedName(const char* name) {
  std::string_view s(name);
  while (!s.empty() && (s.back() == ' ' || s.back() == '=')) s.remove_suffix(1);
  return s;
}

/*
** The payload's bytes, then what the type byte makes of the object: with a
** construction, the type's code and parent order replace the record's and
** the object takes the code's kind (a calculation for the calculation
** type); a free object is a calculation for type 12 and unknown (9)
** otherwise. A token count above 40 is 35; a set flag is notice 4.
*/
ResultCode ReadValuePayload(OldObjectRead* read) {
  auto* state = static_cast<ValueState*>(EngineAlloc(sizeof(ValueState), kAllocZeroFill));
  if (!state) return kResultOutOfMemory;
  read->state = state;
  const bool swapped = OldSwapped(read);
  uint8_t head[kSwappedHeadBytes];
  ResultCode r = ReadOldFields(read, head, swapped ? kSwappedHeadBytes : kHeadBytes, nullptr);
  if (r != kResultOk) return r;
  state->measureType = head[0];
  char first[256], second[256];
  r = swapped ? ReadFixedName(read, kSwappedFirstName, first) : ReadCountedName(read, first);
  if (r == kResultOk) r = swapped ? ReadFixedName(read, kSwappedSecondName, second) : ReadCountedName(read, second);
  uint8_t flag = 0;
  if (r == kResultOk) r = ReadOldFields(read, &flag, 1, nullptr);
  if (r != kResultOk) return r;
  ResultCode result = flag ? kResultRecordLong : kResultOk;
  if (state->measureType == kCalculationType) {
    uint8_t gap[kSwappedCalcGapBytes];
    constexpr SwapStep kCountSwap[] = {{1, 2}, {0, 0}};
    uint8_t count[2];
    if ((r = ReadOldFields(read, gap, swapped ? kSwappedCalcGapBytes : kCalcGapBytes, nullptr)) != kResultOk ||
        (r = ReadOldFields(read, count, sizeof count, kCountSwap)) != kResultOk) {
      return r;
    }
    state->tokenCount = LoadOldU16(count);
    if (state->tokenCount > kOldCalcTokenLimit) return kResultDamaged;
    uint8_t words[2 * kOldCalcTokenLimit];
    constexpr SwapStep kTokenSwap[] = {{kOldCalcTokenLimit, 2}, {0, 0}};
    if ((r = ReadOldFields(read, words, 2u * state->tokenCount, kTokenSwap)) != kResultOk) return r;
    for (uint16_t i = 0; i < state->tokenCount; ++i) state->tokens[i] = LoadOldU16(words + 2 * i);
  }

  const std::string_view name = TrimmedName(first);
  if (!name.empty() && !read->record[kOldRecordMeasureFlag]) {
    read->labelFromPayload = true;
    std::memcpy(read->label, name.data(), name.size());
    read->label[name.size()] = '\0';
  }
  read->placeFrame = true;
  CreationSpec& spec = read->spec;
  if (state->measureType >= std::size(kMeasureTypes)) return kResultUnknownObjects;
  if (spec.constructionCode == kCodeIndependent) {
    if (state->measureType != kCalculationType) return kResultUnknownObjects;
    // A calculation on other objects has parents: it is made as one.
    if (LoadOldU16(read->record + kOldRecordParentCount) > 0) spec.constructionCode = kCodeCalculation;
  } else {
    spec.constructionCode = kMeasureTypes[state->measureType].code;
    read->parentOrder = kMeasureTypes[state->measureType].parentOrder;
  }
  const ConstructionCodeRow* row = GetConstructionCodeRow(spec.constructionCode);
  const bool calculation = state->measureType == kCalculationType;
  spec.kind = calculation ? int32_t{kKindCalculation} : row->kind;
  if (calculation) spec.type = kTypeValue;
  return result;
}

/*
** A calculation's tokens are converted once its parents are known (the
** references, to which hidden coordinate measurements may be added); the
** definition becomes the creation argument. Other values take none.
*/
ResultCode FinishValuePayload(OldObjectRead* read) {
  ValueState* state = StateOf(read);
  if (!state || read->spec.kind != kKindCalculation) return kResultOk;
  const Sketch* page = read->file->page;
  const OldCalcContext context{page->prefs.distanceUnit, page->prefs.angleUnit, OldPixelsPerInch(read),
                               OldSwapped(read), OldFileSystem(read)};
  CalcDefinition definition{};
  ResultCode r = ConvertOldCalcTokens({state->tokens, state->tokenCount}, context, &read->parents, &definition);
  if (r != kResultOk) return r;
  state->definition = {definition, 0, {}};
  read->argument = &state->definition;
  read->spec.constructionCode = ListCount(read->parents) > 0 ? kCodeCalculation : kCodeIndependent;
  return kResultOk;
}

void ReleaseValuePayload(OldObjectRead* read) {
  EngineFree(read->state);
  read->state = nullptr;
}

}  // namespace

void InstallOldValuePayload() {
  MutableOldFormatServices()->payloads[kKindMeasurement] = {ReadValuePayload, FinishValuePayload, nullptr,
                                                            ReleaseValuePayload};
}
