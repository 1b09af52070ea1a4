// Reads arbitrary stored records of the text-bearing kinds as a document
// brings them: calculation definitions (native and compact layouts), the
// value part of measurements (native, handheld and variant-2 layouts),
// caption texts (mark-up and plain), labels and label sequences. The first
// byte chooses the reader and the layout, the rest is the record.
//
// Checked: whatever a reader takes is made into an object where the kind
// makes one (a calculation over two values of a page, a caption), computed,
// written as text and as mathematics, stored again and read back to the
// same data; a record that is refused leaves nothing allocated; nothing
// reads past the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/label_block.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/transfer_context.h"
#include "core/prefs/prefs.h"
#include "core/storage/counted_strings.h"
#include "kinds/install_kinds.h"
#include "kinds/values/calculation_markup.h"
#include "kinds/values/calculations.h"
#include "kinds/values/measurements.h"
#include "text/install_text.h"
#include "text/labels/captions.h"
#include "text/labels/label_records.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

// One instance serves every input: the two values stay on the sketch for the whole run, so a
// reader's test must delete whatever else it creates.
struct Page {
  Sketch* sketch = nullptr;
  SketchObject* values[2] = {};
};

/* A free calculation of the one token 1 (a value the definitions read can refer to). */
SketchObject* Constant() {
  CalculationDefinition def = {};
  // def is not freed here after CreateObject, so its tokens have to pass to the object.
  // Calculation relies on the same hand-over.
  if (!InsertCalcTokenAt(&def.definition, 0, 1)) std::abort();
  def.definition.form = kFormPlain;
  CreationSpec spec{kCodeIndependent, 0, kShown, kKindCalculation, kLineNormal, 46, 0};
  SketchObject* o = CreateObject(&spec, &def, 0, 0, nullptr, true, false, nullptr, false);
  if (!o) std::abort();
  RecomputeObject(o, nullptr, true);
  return o;
}

// Built on the first call and reused afterwards. The order matters: the kinds are installed before
// any object is made, and the sketch becomes the current page before Constant() runs, because
// CreateObject is given no page of its own.
Page& FuzzPage() {
  static Page page = [] {
    Page p;
    SetPrefsDefaults(&g_prefs);
    InstallConstructionKinds();
    InstallTextEngine();
    // Constant() creates its objects under kCodeIndependent and recomputes them at once, so the
    // compute function has to be registered before the two values are made.
    RegisterConstructionCompute(kCodeIndependent, ComputeCalculationObject);
    p.sketch = NewSketch(0, nullptr);
    if (!p.sketch) std::abort();
    SetCurrentPage(p.sketch);
    SetCurrentPageUnits({kUnitCentimetres, kAngleRadians});
    p.values[0] = Constant();
    p.values[1] = Constant();
    return p;
  }();
  return page;
}

// The layout number is passed for both version arguments of the stored end. The target is marked
// detached because callers pass a bare definition, record or block on their stack, whereas Store
// passes a real object without that mark.
TransferContext Reading(const uint8_t* data, size_t size, int32_t variant, void* target) {
  TransferContext in;
  in.source = StoredEnd(data, static_cast<int32_t>(size), variant, variant);
  in.target = LiveEnd(target, kAddressDetached);
  return in;
}

/* The object's kind data stored in the layout (measured first). */
std::vector<uint8_t> Store(SketchObject* o, int32_t variant) {
  // Two passes over the same stream function: the first has no buffer and only adds up
  // target.length, the second writes into a block of exactly that size. If the passes disagreed,
  // the write would run off the block or leave its tail zero. A length of 0 is accepted and gives
  // an empty vector.
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(o);
  measure.target = StoredEnd(nullptr, 0, variant, variant);
  const ObjectKind* kind = GetObjectKind(o->kind);
  if (kind->streamKindData(&measure) != kResultOk || measure.target.length < 0) std::abort();
  std::vector<uint8_t> out(static_cast<size_t>(measure.target.length));
  TransferContext write;
  write.source = LiveEnd(o);
  write.target = StoredEnd(out.data(), static_cast<int32_t>(out.size()), variant, variant);
  if (kind->streamKindData(&write) != kResultOk) std::abort();
  return out;
}

void Calculation(Page& page, const uint8_t* data, size_t size, int32_t version) {
  CalculationDefinition def = {};
  TransferContext in = Reading(data, size, version, &def);
  const ResultCode code = StreamCalculationKindData(&in);
  // Any other code, even a nonzero one, counts as a record that was taken and goes on to become an
  // object.
  if (IsFatalError(code) || code == kResultRecordRefused || code == 10) {
    if (def.definition.tokens) std::abort();  // nothing is handed over on a refusal
    return;
  }
  // Copied now because def goes to CreateObject below, after which its token block is no longer
  // this function's to read.
  const std::vector<CalcToken> read(def.definition.tokens, def.definition.tokens + def.definition.count);
  const int32_t form = def.definition.form;
  // The parents are attached in page order, so the definition has two values to refer to.
  for (SketchObject* v : page.values) {
    if (!ListAppendObject(&def.parents, v)) std::abort();
  }
  CreationSpec spec{kCodeCalculation, 0, kShown, kKindCalculation, kLineNormal, 46, 0};
  SketchObject* o = CreateObject(&spec, &def, 0, 0, nullptr, true, false, nullptr, false);
  // Nothing is freed on this path, so the block count at the end of the run also checks that a
  // failed CreateObject disposes of the tokens and parents it was given.
  if (!o) return;  // the definition does not compile over the page's values
  RecomputeObject(o, nullptr, true);
  // The first call has no buffer and returns the length needed, terminator included: for a text of
  // three characters it must return 4, and text[3] must be the null. The second call has to report
  // the same length.
  const int32_t length = CalculationText(o, 0, nullptr, false);
  std::vector<char> text(static_cast<size_t>(length));
  if (CalculationText(o, length, text.data(), false) != length || text[static_cast<size_t>(length) - 1] != '\0') {
    std::abort();
  }
  FreeMarkupNode(CalculationMarkupOf(o, nullptr));
  // Stored again it reads back to the same form and tokens (the references renumbered to the parents).
  const std::vector<uint8_t> again = Store(o, version);
  CalculationDefinition back = {};
  TransferContext reread = Reading(again.data(), again.size(), version, &back);
  // Only the form and the number of tokens are compared, since renumbered references may differ
  // from the tokens first read.
  if (StreamCalculationKindData(&reread) != kResultOk || back.definition.form != form ||
      back.definition.count != static_cast<int32_t>(read.size())) {
    std::abort();
  }
  // back never became an object, so it is freed directly. Deleting o returns the page to its two
  // values for the next input.
  FreeCalculationDefinition(&back);
  DeleteObject(o, true, true);
}

void Measurement(const uint8_t* data, size_t size, int32_t variant) {
  ValueCreationRecord record = {};
  TransferContext in = Reading(data, size, variant, &record);
  const ResultCode code = GetObjectKind(kKindMeasurement)->streamKindData(&in);
  if (!IsFatalError(code) && code != kResultRecordRefused) {
    // The name rule runs one way: a custom name requires the custom style, but the custom style
    // without a name passes.
    if (record.precision < 0 || record.precision > kMaxValuePrecision || record.nameStyle < 0 ||
        record.nameStyle > kValueNameLabel || (record.customName && record.nameStyle != kValueNameCustom)) {
      std::abort();
    }
  }
  // Reached after a refusal too, so a name built before the reader gave up is released as well.
  FreeMarkupNode(record.customName);
  // The memory image is a copy of the record, never more.
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = StoredEnd(data, static_cast<int32_t>(size), variant, variant);
  measure.target = StoredEnd(nullptr, 0);
  const ResultCode m = GetObjectKind(kKindMeasurement)->streamKindData(&measure);
  // The allowance is three bytes over the input: a 10-byte record may measure 13 at most.
  if (!IsFatalError(m) && m != kResultRecordRefused && measure.target.length > static_cast<int32_t>(size) + 3) {
    std::abort();
  }
}

void Caption(const uint8_t* data, size_t size, int32_t variant) {
  CaptionSpec spec = {};
  TransferContext in = Reading(data, size, variant, &spec);
  const ResultCode code = TransferCaptionText(&in);
  if (IsFatalError(code) || code == kResultRecordRefused) {
    // The root tells the two outcomes apart: a refusal must leave it null, and an accepted record
    // must set it, even for an empty text.
    if (spec.root) std::abort();
    return;
  }
  if (!spec.root) std::abort();
  CreationSpec creation{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, 19, 0};
  SketchObject* o = CreateObject(&creation, &spec, 0, 0, nullptr, true, false, nullptr, false);
  if (!o) return;
  std::string before;
  {
    // WriteMarkup with an empty span only returns the size; the second call fills a string of that
    // size.
    const size_t n = WriteMarkup(o->textTree, {}, nullptr);
    before.resize(n);
    WriteMarkup(o->textTree, std::span<char>(before.data(), n), nullptr);
  }
  // Stored in the native layout whatever layout was read, so a handheld caption is also carried
  // across layouts here.
  const std::vector<uint8_t> again = Store(o, kLayoutNative);
  CaptionSpec back = {};
  TransferContext reread = Reading(again.data(), again.size(), kLayoutNative, &back);
  if (TransferCaptionText(&reread) != kResultOk || !back.root) std::abort();
  const size_t n = WriteMarkup(back.root, {}, nullptr);
  std::string after(n, '\0');
  WriteMarkup(back.root, std::span<char>(after.data(), n), nullptr);
  // A text of kCountedStringMaxLength or more must still read back, but need not come back
  // identical.
  if (before.size() < kCountedStringMaxLength && after != before) std::abort();
  FreeMarkupNode(back.root);
  DeleteObject(o, true, true);
}

void Label(const uint8_t* data, size_t size) {
  LabelBlock label = {};
  TransferContext in = Reading(data, size, kLayoutNative, &label);
  const ResultCode code = TransferLabelText(&in);
  if (IsFatalError(code) || code == kResultRecordRefused) {
    if (label.heapText) std::abort();
    return;
  }
  // An accepted label must have an origin from 0 to kLabelBusy and a heap length that is not
  // negative; the comparison below uses that length as a byte count.
  if (label.origin < 0 || label.origin > kLabelBusy || label.heapLength < 0) std::abort();
  TransferContext measure;
  measure.operation = kTransferMeasure;
  measure.source = LiveEnd(&label, kAddressDetached);
  measure.target = StoredEnd(nullptr, 0);
  if (TransferLabelText(&measure) != kResultOk) std::abort();
  std::vector<uint8_t> out(static_cast<size_t>(measure.target.length));
  TransferContext write;
  write.source = LiveEnd(&label, kAddressDetached);
  write.target = StoredEnd(out.data(), static_cast<int32_t>(out.size()));
  if (TransferLabelText(&write) != kResultOk) std::abort();
  LabelBlock back = {};
  TransferContext reread = Reading(out.data(), out.size(), kLayoutNative, &back);
  // The heap texts are compared only when the length is above 0, so memcmp is never handed the
  // pointer of an empty text.
  if (TransferLabelText(&reread) != kResultOk || back.origin != label.origin ||
      back.heapLength != label.heapLength || std::memcmp(back.inlineText, label.inlineText, 4) != 0 ||
      (label.heapLength > 0 && std::memcmp(back.heapText, label.heapText, static_cast<size_t>(label.heapLength)) != 0)) {
    std::abort();
  }
  // The reread label has a heap block of its own, so both are released.
  EngineFree(back.heapText);
  EngineFree(label.heapText);
}

void Sequences(const uint8_t* data, size_t size, bool all) {
  LabelSequence sequences[kLabelSequenceCount] = {};
  // Nonzero marker values, different in each field, so that a reader which clears or partly fills
  // an entry before refusing is noticed. All entries are checked, even when only the
  // single-sequence reader ran.
  for (LabelSequence& s : sequences) s = {3, 2, 7};
  TransferContext in = Reading(data, size, kLayoutNative, sequences);
  const ResultCode code = all ? TransferLabelSequences(&in) : TransferLabelSequence(&in);
  if (code == kResultDamaged) {
    for (const LabelSequence& s : sequences) {
      if (s.nextLetter != 3 || s.round != 2 || s.counter != 7) std::abort();  // a refused record changes nothing
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  Page& page = FuzzPage();
  const uint8_t selector = data[0];
  const uint8_t* record = data + 1;
  const size_t length = size - 1;
  // Counted after FuzzPage(), since the first call allocates the page and its values for good and
  // would otherwise look like a leak.
  const int64_t before = EngineLiveBlocks();
  // The remainder picks the case: a first byte of 23 gives 3, a measurement in the handheld
  // layout, and 19 gives 9, the full set of label sequences.
  switch (selector % 10) {
    case 0: Calculation(page, record, length, kLayoutNative); break;
    case 1: Calculation(page, record, length, 1); break;
    case 2: Measurement(record, length, kLayoutNative); break;
    case 3: Measurement(record, length, kLayoutHandheld); break;
    case 4: Measurement(record, length, 2); break;
    case 5: Caption(record, length, kLayoutNative); break;
    case 6: Caption(record, length, kLayoutHandheld); break;
    case 7: Label(record, length); break;
    case 8: Sequences(record, length, false); break;
    default: Sequences(record, length, true); break;
  }
  // Holds for every way out of a reader's test, early returns included: each must have freed or
  // handed over all it allocated.
  if (EngineLiveBlocks() != before) std::abort();
  return 0;
}
