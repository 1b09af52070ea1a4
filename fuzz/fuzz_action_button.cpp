// Reads arbitrary bytes as an action button's stored record (chunk 2310)
// and its value block, makes the button over objects of a fixture page of
// a two-page document, and presses it as a document that opens with it
// selected does; then runs its frames, presses it again and deletes it.
// The first byte chooses the layout (bit 0: version 3, whose animate
// buttons keep one word per target; bit 1: the handheld version 1) and the
// targets (bits 2-7 index the fixture's objects); the next two bytes are the
// record's length; the rest after the record is the value block.
//
// Checked: the reader answers 0, a notice or a fatal code and a button it
// gave is written back and read again the same; a URL is never handed to be
// opened; links pressing each other end at once (a bounded depth of
// presses); the page keeps its invariants; nothing is left allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_delete.h"
#include "core/model/object_handle.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/transfer_context.h"
#include "core/services/ui_services.h"
#include "fuzz/fuzz_engine_setup.h"
#include "interact/buttons/buttons.h"
#include "interact/buttons/buttons_internal.h"
#include "interact/motion/motion.h"
#include "interact/targets/action_buttons.h"
#include "kinds/geometry/points.h"
#include "tests/support/page_invariants.h"

namespace {

constexpr size_t kInputMax = size_t{1} << 16;
constexpr int32_t kFrames = 40;
constexpr int32_t kPressDepthLimit = 64;

uint32_t g_tick = 1000;
int32_t g_opened = 0;
int32_t g_depth = 0, g_deepest = 0;

const UiServices kServices = {
    .GetTickCount = [] { return g_tick; },
    .WaitForTick = [](uint32_t deadline) {
      if (static_cast<int32_t>(deadline - g_tick) > 0) g_tick = deadline;
    },
    .OpenLinkTarget = [](const char*) -> ResultCode {
      ++g_opened;
      return kResultOk;
    },
};

void Check(bool condition) {
  if (!condition) std::abort();
}

SketchObject* FreePoint(double x, double y) {
  int32_t status = 0;
  SketchObject* p = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, &status);
  if (p) SetPointValue(p, x, y, 1, nullptr, 0);
  return p;
}

SketchObject* Build(int32_t code, std::initializer_list<SketchObject*> parents, std::vector<uint32_t> values = {}) {
  HandleList list = 0, items = 0;
  for (SketchObject* p : parents) ListAppendObject(&list, p);
  for (uint32_t v : values) ListAppend(&items, v);
  int32_t status = 0;
  return CreateObjectByCode(code, nullptr, list, items, true, false, &status);
}

std::vector<uint32_t> Doubles(std::initializer_list<double> values) {
  std::vector<uint32_t> words;
  for (double v : values) {
    uint32_t w[2];
    std::memcpy(w, &v, sizeof v);
    words.insert(words.end(), {w[0], w[1]});
  }
  return words;
}

/* Counts how deep presses nest (through links pressing links): the buttons' press entry, wrapped. */
ResultCode CountingPress(SketchObject* button, SketchObject* presenter) {
  ++g_depth;
  if (g_depth > g_deepest) g_deepest = g_depth;
  ResultCode r = PressButtonNow(button, presenter);
  --g_depth;
  return r;
}

const ButtonActions kCountingActions = {.press = CountingPress, .finishRun = FinishRunNow};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = InstallEngineForFuzzing();
  if (!installed || size < 3 || size > kInputMax) return 0;
  InstallUiServices(&kServices);
  SetButtonActions(&kCountingActions);
  const int32_t version = (data[0] & 2) ? kLayoutHandheld : (data[0] & 1) ? 3 : kLayoutNative;
  const uint32_t targetMask = data[0] >> 2;
  size_t recordLength = data[1] | data[2] << 8;
  if (recordLength > size - 3) recordLength = size - 3;
  const uint8_t* record = data + 3;
  const uint8_t* values = record + recordLength;
  const size_t valueLength = size - 3 - recordLength;
  int64_t blocks = EngineLiveBlocks();
  uint32_t handles = LiveObjectHandles();
  g_opened = g_deepest = 0;

  SketchDocument* document = nullptr;
  Check(NewSketchDocument(&document, nullptr) == kResultOk);
  Sketch *first = nullptr, *second = nullptr;
  Check(AddPage(document, &first, 1) == kResultOk && AddPage(document, &second, 1) == kResultOk);
  first->window = second->window = {0, 0, 800, 600};
  SetCurrentPage(second);
  {
    // A link on the second page back to a button of id 1 on the first: links pressing each other.
    ButtonCreationSpec back{};
    back.type = kButtonLinkPage;
    back.buttonId = 2;
    back.secondOption = 1;
    back.link = {first->pageId, 0};
    int32_t status = 0;
    CreateObjectByCode(kCodeActionButton, &back, 0, 0, true, false, &status);
  }
  SetCurrentPage(first);
  ActivateCurrentPage();
  SketchObject* a = FreePoint(100, 100);
  SketchObject* b = FreePoint(300, 200);
  SketchObject* circle = Build(kCodeCircleByPoint, {a, b});
  SketchObject* segment = Build(kCodeSegment, {a, b});
  SketchObject* fixture[6] = {a, b, circle, segment, Build(kCodePointOnPath, {circle}, Doubles({0.6, 0.8})),
                              Build(kCodePointOnPath, {segment}, Doubles({0.25}))};

  // The record, read as a document read gives it to the button's creation.
  ButtonCreationSpec spec{};
  TransferContext in;
  in.source = StoredEnd(record, static_cast<int32_t>(recordLength), version);
  in.target = LiveEnd(&spec, kAddressDetached);
  ResultCode read = StreamButton(&in);
  Check(read >= 0);
  if (!IsFatalError(read)) {
    HandleList targets = 0;
    for (int32_t i = 0; i < 6; ++i) {
      if (targetMask & (1u << i)) ListAppendObject(&targets, fixture[i]);
    }
    // The value block through the construction's own data function.
    HandleList items = 0;
    if (valueLength > 0) {
      TransferContext block;
      block.source = StoredEnd(values, static_cast<int32_t>(valueLength), version);
      block.target = LiveEnd(nullptr);
      const ConstructionOps* ops = GetConstructionOps(kCodeActionButton);
      if (ops && ops->data && !IsFatalError(ops->data(&block))) items = block.target.valueList;
    }
    int32_t status = 0;
    SketchObject* button = CreateObjectByCode(kCodeActionButton, &spec, targets, items, true, false, &status);
    if (button) {
      FixPageLinks(document, first, kLinksIdsFromIndexes);
      // Written back in its layout, the record reads the same again.
      TransferContext measure;
      measure.operation = kTransferMeasure;
      measure.source = LiveEnd(button);
      measure.target = StoredEnd(nullptr, 0, version);
      Check(StreamButton(&measure) == kResultOk && measure.target.length > 0);
      std::vector<uint8_t> out(static_cast<size_t>(measure.target.length));
      TransferContext write;
      write.source = LiveEnd(button);
      write.target = StoredEnd(out.data(), static_cast<int32_t>(out.size()), version);
      Check(StreamButton(&write) == kResultOk);
      ButtonCreationSpec again{};
      TransferContext reread;
      reread.source = StoredEnd(out.data(), static_cast<int32_t>(out.size()), version);
      reread.target = LiveEnd(&again, kAddressDetached);
      Check(!IsFatalError(StreamButton(&reread)));
      Check(again.type == ButtonData(button)->type && again.buttonId == ButtonData(button)->buttonId);
      EngineFree(again.url);
      // Pressed as on opening, then its frames, a press by the user, more frames.
      ButtonData(button)->buttonId = 1;
      SelectObject(button);
      PressButtonsOnOpen();
      Check(g_opened == 0);
      for (int32_t f = 0; f < kFrames; ++f) {
        g_tick += 16;
        if (CurrentPage() != first) SetCurrentPage(first);
        IdleTick();
      }
      SetCurrentPage(first);
      if (ButtonType(button) != kButtonLinkUrl) PressActionButton(button);
      Check(g_opened == 0);
      for (int32_t f = 0; f < kFrames; ++f) {
        g_tick += 16;
        SetCurrentPage(first);
        IdleTick();
      }
      SetCurrentPage(first);
      StopMotion(0);
      Check(CheckPageInvariants(first).empty());
      DeselectAll();
      DeleteObject(button, true, true);
    }
  } else {
    EngineFree(spec.url);
  }
  SetCurrentPage(first);
  Check(CheckPageInvariants(first).empty());
  SetCurrentPage(nullptr);
  ActivateCurrentPage();
  FreeSketchDocument(document);
  InstallUiServices(nullptr);
  InstallButtonActions();
  Check(g_deepest <= kPressDepthLimit);
  Check(EngineLiveBlocks() == blocks);
  Check(LiveObjectHandles() == handles);
  return 0;
}
