// Reads an arbitrary stored table record (chunk 2317) as a document or a
// copy brings it. The first byte chooses the mode: with its top bit set,
// every Nth request to the heap fails (N the low seven bits plus one); the
// rest is the record.
//
// Checked: a record that is refused leaves nothing allocated; no request is
// larger than 16 bytes per byte of the record (a cell of the array for each
// byte at most, since every stored cell takes one); a record that is read
// is written again, and what that writes reads back to the same bytes; the
// rows and columns read never exceed what the record holds; nothing reads
// past the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/model/construction_codes.h"
#include "core/model/object_handle.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "kinds/data/table_kind_data.h"
#include "kinds/install_kinds.h"
#include "kinds/tables/table_layout.h"
#include "kinds/tables/table_stream.h"
#include "resources/construction_code_ids.h"

namespace {

SketchObject* NewTable() {
  const ObjectKind* k = GetObjectKind(kKindTable);
  auto* o = static_cast<SketchObject*>(EngineAlloc(static_cast<size_t>(k->recordSize), kAllocZeroFill));
  if (!o) return nullptr;
  o->kind = kKindTable;
  o->type = 66;
  o->constructionCode = kCodeTable;
  o->orderNext = o->orderPrev = NotLinked();
  o->givenIndex = o->scriptIndex = -1;
  RegisterObjectHandle(o);
  return o;
}

void FreeTable(SketchObject* o) {
  TableKindData* d = KindData<TableKindData>(o);
  FreeTableRows(d, 0, d->rowsAllocated);
  EngineFree(d->cells);
  ReleaseObjectHandle(o->handle);
  EngineFree(o);
}

/* The table's record as its stream writes it; empty when it cannot. */
std::vector<uint8_t> Written(SketchObject* table) {
  const ObjectKind* kind = GetObjectKind(kKindTable);
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(table);
  measure.target = StoredEnd(nullptr, 0);
  if (kind->streamKindData(&measure) != kResultOk || measure.target.length <= 0) return {};
  std::vector<uint8_t> out(static_cast<size_t>(measure.target.length));
  TransferContext copy;
  copy.source = LiveEnd(table);
  copy.target = StoredEnd(out.data(), static_cast<int32_t>(out.size()));
  if (kind->streamKindData(&copy) != kResultOk) std::abort();
  return out;
}

/* Reads the bytes into the table's kind data (a creation record laid out as a table not on a page). */
ResultCode ReadInto(SketchObject* table, const uint8_t* bytes, size_t size) {
  TransferContext in;
  in.source = StoredEnd(bytes, static_cast<int32_t>(size));
  in.target = LiveEnd(table);
  return GetObjectKind(kKindTable)->streamKindData(&in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  InstallConstructionKinds();
  const uint8_t mode = data[0];
  const uint8_t* record = data + 1;
  const size_t length = size - 1;
  SketchObject* table = NewTable();
  if (!table) return 0;
  const int64_t live = EngineLiveBlocks();
  const uint64_t refused = EngineInjectedFailures();
  ResultCode r;
  {
    AllocFaultPlan plan{};
    plan.failAbove = std::max<size_t>(16 * length, 256);
    if (mode & 0x80) plan.failEvery = (mode & 0x7F) + 1u;
    ScopedAllocFaults faults(plan);
    r = ReadInto(table, record, length);
    if (!(mode & 0x80) && EngineInjectedFailures() != refused) std::abort();  // a request larger than justified
  }
  const TableKindData* d = KindData<TableKindData>(table);
  if (IsFatalError(r)) {
    if (d->cells || EngineLiveBlocks() != live) std::abort();
  } else {
    if (static_cast<int64_t>(d->rowsInUse) * d->columns > static_cast<int64_t>(length)) std::abort();
    const std::vector<uint8_t> first = Written(table);
    if (first.empty()) std::abort();
    SketchObject* again = NewTable();
    if (!again || ReadInto(again, first.data(), first.size()) != kResultOk) std::abort();
    if (Written(again) != first) std::abort();
    FreeTable(again);
  }
  FreeTable(table);
  return 0;
}
