// Describes an object of any construction row whose value block, parent
// count and head of its kind data come from the input: every description
// code, the object's own description items (lists 11 and 13) and each code
// into small buffers.
//
// Input: byte 0 the construction row (mod 93), byte 1 the parent count (low
// 3 bits) and which parents exist (the other bits), bytes 2-17 the first
// words of the kind data (only for kinds whose data holds no references), the
// rest the value block's words.
//
// Checked: no read past the value block or the record (the sanitizers); a
// description is NUL-terminated within its block; a code written into a
// buffer of n bytes leaves at most n - 1 and a NUL.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/base/string_lists.h"
#include "core/model/construction_codes.h"
#include "core/model/label_text.h"
#include "core/model/object_create.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "fuzz/fuzz_engine_setup.h"
#include "text/labels/object_descriptions.h"

namespace {

constexpr int32_t kRows = 93;
constexpr char kEveryCode[] =
    "^A^a^B^b^C^c^D^d^E^e^F^f^G^H^J^K^L^M^N^O^P^Q^R^S^T^U^V^#^0^1^2^3^4^5^6^7^8^9^:^;^X^x^Y^I^i^W^w^Z^z^|^";

// Kinds whose kind data is plain numbers (a live record of any other kind
// holds references, which no stored input reaches).
bool PlainKindData(int32_t kind) {
  switch (kind) {
    case kKindPoint:
    case kKindStraight:
    case kKindCircle:
    case kKindAxis:
    case kKindArc:
    case kKindCoordinateSystem:
    case kKindActionButton:
      return true;
    default:
      return false;
  }
}

SketchObject* Bare(int32_t kind, int32_t type, int32_t code) {
  const ObjectKind* k = GetObjectKind(kind);
  const size_t size = k ? static_cast<size_t>(k->recordSize) : kKindDataOffset;
  auto* o = static_cast<SketchObject*>(EngineAlloc(size < kKindDataOffset + 16 ? kKindDataOffset + 16 : size,
                                                   kAllocZeroFill));
  if (!o) std::abort();
  o->kind = kind;
  o->type = type;
  o->constructionCode = code;
  o->defined = 1;
  o->givenIndex = -1;
  o->scriptIndex = -1;
  o->orderNext = o->orderPrev = o->selectionLink = o->ringNext = o->ringPrev = NotLinked();
  RegisterObjectHandle(o);
  return o;
}

void Free(SketchObject* o) {
  ListFree(&o->parents);
  ListFree(&o->values);
  FreeLabelBlockText(&o->label);
  ReleaseObjectHandle(o->handle);
  EngineFree(o);
}

void CheckTerminated(const char* text) {
  if (!text) return;  // short of memory
  volatile size_t n = std::strlen(text);  // reads only within the block, or the sanitizer stops here
  (void)n;
  EngineFree(const_cast<char*>(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = InstallEngineForFuzzing();
  if (!ready || size < 2 || size > 2048) return 0;
  Sketch* page = NewSketch(0, nullptr);
  if (!page) return 0;
  Sketch* previous = SetCurrentPage(page);

  const int32_t row = data[0] % kRows;
  const ConstructionCodeRow* code = GetConstructionCodeRow(row);
  int32_t kind = code && code->kind >= 0 && code->kind < kObjectKindCount ? code->kind : kKindPoint;
  SketchObject* object = Bare(kind, code ? code->type % 75 : 4, row);
  const int32_t parentCount = data[1] & 7;
  std::vector<SketchObject*> parents;
  for (int32_t i = 0; i < parentCount; ++i) {
    SketchObject* p = Bare(kKindPoint, 4, kCodeIndependent);
    p->defined = (data[1] >> (3 + i % 5)) & 1;
    parents.push_back(p);
    if (!ListAppendObject(&object->parents, p)) break;
  }
  object->defined = parentCount == 0 || (data[1] & 0x80) != 0;
  size_t at = 2;
  if (PlainKindData(kind) && size >= at + 16) std::memcpy(KindData<uint8_t>(object), data + at, 16);
  at += 16;
  for (; at + 4 <= size; at += 4) {
    uint32_t word;
    std::memcpy(&word, data + at, 4);
    if (!ListAppend(&object->values, word)) break;
  }

  CheckTerminated(ExpandObjectDescription(object, 0, kEveryCode));
  CheckTerminated(DefaultObjectDescription(object, 0));
  CheckTerminated(ObjectDescription(object, 0, kMarkupDescriptionList, DescriptionTemplateIndex(object, true)));
  for (const char* c = kEveryCode + 1; *c; c += 2) {
    char small[6];
    std::memset(small, 'x', sizeof small);
    ExpandDescriptionTemplate(*c, data[1] & 3, {object, 0}, small, static_cast<int32_t>(sizeof small));
    if (std::memchr(small, 0, sizeof small) == nullptr) std::abort();
  }

  for (SketchObject* p : parents) Free(p);
  Free(object);
  SetCurrentPage(previous);
  DisposeSketch(page);
  return 0;
}
