/*
 * Carries out the four transformations on the selected objects of the current page. Each run goes
 * through the same three steps: the record's choices and the marks select a construction code, the
 * parameter objects and fixed values for that code are collected, and one transaction makes the
 * images. An open dialog repeats these steps as a preview after each change or pick, taking back
 * the previous preview first; when the dialog ends the preview is removed, and on OK the steps run
 * once more for good. The step to take back, the saved selection and the last picked object are
 * kept in file-level state, so the code serves one dialog at a time. The order in which parameters
 * are collected matters, because the image step recognises the centre, the mirror and the vector's
 * ends by their position in the list.
 */
#include "kinds/transforms/transform_commands.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "core/base/plane_geometry.h"
#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/commands/command_table.h"
#include "core/commands/status_line.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/marks.h"
#include "core/model/object_create.h"
#include "core/model/object_visibility.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_dialogs.h"
#include "core/undo/undo.h"
#include "kinds/data/point_line_access.h"
#include "kinds/transforms/transforms.h"
#include "kinds/values/measurements.h"
#include "text/labels/auto_labels.h"
#include "text/labels/label_composer.h"
#include "text/labels/label_placement.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr int32_t kTypePoint = 4, kTypeStraight = 7, kTypeDistanceMeasure = 43, kTypeAngleMeasure = 44,
                  kTypeRatioValue = 46;
constexpr int32_t kHelpTopicTranslate = 2;  // string list 21: then Rotate, Dilate
constexpr int32_t kPickInSketch = 1;        // the dialogs let the user pick marks in the sketch
constexpr int kTemplateList = 17;
constexpr int kAboutCentreItem = 25, kAnglePointsItem = 26, kSegmentRatioItem = 27, kPointRatioItem = 28,
              kAngleValueItem = 29;

// Alerts and questions of the message table.
enum TransformMessage : ResultCode {
  kAlertNoMirror = 105,
  kAlertZeroAngle = 111,
  kAlertZeroRatio = 112,
  kAlertInfiniteRatio = 113,
  kAskAngle = 114,
  kAskRatio = 115,
  kAskCentre = 116,
  kAskDistance = 117,
  kAskVector = 118,
  kAskMirror = 119,
  kAlertCentreOnly = 120,
  kAlertMirrorOnly = 121,
};

// Pointer hints (string list 16).
enum TransformHint : int32_t {
  kHintVectorPoint = 30,
  kHintAngle = 31,
  kHintDistance = 32,
  kHintRotateCentre = 33,
  kHintRotateAngle = 34,
  kHintDilateCentre = 35,
  kHintDilateSegment = 36,
  kHintDilateRatio = 37,
};

// The Mark command fills a group's slots from the most recently selected
// object, so the object marked first lands in the group's last slot: the
// vector runs from slot 4 to slot 3, the angle from slot 8 about slot 7 to
// slot 6, the ratio of segments is slot 13 over slot 12, and the ratio of
// points is taken from slots 17, 16 and 15 in that order.
constexpr int32_t kVectorStartSlot = 4, kVectorEndSlot = 3;
constexpr int32_t kAngleFirstSlot = 8, kAngleVertexSlot = 7, kAngleLastSlot = 6;
constexpr int32_t kNumeratorSlot = 13, kDenominatorSlot = 12;
constexpr int32_t kRatioFirstSlot = 17, kRatioSecondSlot = 16, kRatioThirdSlot = 15;

// Shared by RunTransformDialog, which fills and frees the saved selection, and
// UpdateTransformPreview, which records and takes back the preview step.
TransformPreviewState g_preview = {};
// Carries the object from TransformPicked to ApplyTransformPick. It is cleared when applied and
// again when the dialog ends, so a pick cannot reach a later dialog.
SketchObject* g_picked = nullptr;

TransformDialogRecord* RecordOf(void* data) { return static_cast<TransformDialogRecord*>(data); }
// Choice fields are read through Item and number fields through Real; the reader has to match the
// member the field was filled with.
int32_t Item(const TransformDialogRecord* r, int32_t i) { return r->items[i].value.integer; }
double Real(const TransformDialogRecord* r, int32_t i) { return r->items[i].value.real; }

// Answers null for no page, a slot number out of range or an empty slot, so callers need no check
// of their own. The slot's state is not looked at: an object can be returned although its mark is
// not in the set state.
SketchObject* SlotObject(int32_t slot) {
  Sketch* page = CurrentPage();
  return page && slot >= 0 && slot < kMarkSlotCount ? page->marks.slot[slot].object : nullptr;
}
bool SlotHolds(int32_t slot) { return SlotObject(slot) != nullptr; }

/* The selection is this one object alone. */
bool OnlySelected(const SketchObject* o) { return o && SelectionCount() == 1 && IsSelected(o); }

// --- Converting the record between dialogs and the page's units -------------------------

void ToPageUnits(TransformDialogRecord* r, int32_t which) {
  // Dilate passes through unchanged because a ratio has no unit. Each call must be matched by one
  // FromPageUnits with the same dialog number, or the values would be converted twice.
  FieldRecord* it = r->items;
  if (which == kTransformTranslate) {
    it[kTransformPolarAngle].value.real = AngleInSketchUnits(it[kTransformPolarAngle].value.real, true);
    it[kTransformDistance].value.real = DistanceInSketchUnits(it[kTransformDistance].value.real);
    it[kTransformYDistance].value.real = DistanceInSketchUnits(it[kTransformYDistance].value.real);
  } else if (which == kTransformRotate) {
    it[kTransformRotationAngle].value.real = AngleInSketchUnits(it[kTransformRotationAngle].value.real, true);
  }
}

void FromPageUnits(TransformDialogRecord* r, int32_t which) {
  FieldRecord* it = r->items;
  const PageUnits units = CurrentPageUnits();
  if (which == kTransformTranslate) {
    it[kTransformPolarAngle].value.real = AngleToRadians(it[kTransformPolarAngle].value.real, units.angleUnit);
    it[kTransformDistance].value.real = UnitToPixels(it[kTransformDistance].value.real, units.distanceUnit);
    it[kTransformYDistance].value.real = UnitToPixels(it[kTransformYDistance].value.real, units.distanceUnit);
  } else if (which == kTransformRotate) {
    it[kTransformRotationAngle].value.real = AngleToRadians(it[kTransformRotationAngle].value.real, units.angleUnit);
  }
}

// --- Collecting the parameters -------------------------------------------------------------

// The parameter objects taken from the mark slots, with the first question.
struct ParentCollector {
  // The list belongs to the caller; the collector only appends, and after a refusal the caller has
  // to free what was gathered so far.
  HandleList* list;
  // 0 means nothing to ask. Only the first question is kept, so the user is asked at most once per
  // command.
  ResultCode question = 0;
  bool ok = true;

  /* Appends the slot's object; an empty slot refuses, an undefined object records the question. */
  SketchObject* Take(int32_t slot, ResultCode ask) {
    SketchObject* o = SlotObject(slot);
    if (!o) {
      ok = false;
      return nullptr;
    }
    if (!ListAppendObject(list, o)) ok = false;
    // The slot may still hold an object while its mark is not in the set state; that counts as a
    // missing parameter just as an undefined object does.
    const Sketch* page = CurrentPage();
    const bool present = page && page->marks.slot[slot].state == kMarkStateSet;
    if ((!o->defined || !present) && question == 0) question = ask;
    // The object is returned even when a question was recorded, so the caller can go on to test
    // its position.
    return o;
  }
  void Ask(ResultCode ask) {
    if (question == 0) question = ask;
  }
};

TransformAngleItem AngleItem(double value) {
  const int32_t unit = CurrentPageUnits().angleUnit;
  const double radians = AngleToRadians(value, unit);
  // The direction is stored ready for use beside the value as entered and its unit. For 90 degrees
  // the radians are pi/2, so the first two fields are -1 and, up to rounding, 0.
  return {-std::sin(radians), std::cos(radians), value, unit, 0};
}

TransformDistanceItem DistanceItem(double value) {
  const int32_t unit = CurrentPageUnits().distanceUnit;
  // Keeps the length in pixels together with the entered value and unit, so the number the user
  // typed is not lost to conversion.
  return {UnitToPixels(value, unit), value, unit, 0};
}

// --- Constructing the images -----------------------------------------------------------------

/* A copy of a list's items (the pool may move while the copy is made). */
bool CopyList(HandleList from, HandleList* to) {
  const uint32_t n = ListCount(from);
  if (!ListAlloc(n, n, to)) return false;
  // Both pointers are fetched after ListAlloc, since pointers taken earlier could be stale once
  // the pool has moved. Items are four bytes each, and an empty list skips the copy.
  if (n > 0) std::memcpy(ListItems(*to), ListItems(from), 4u * n);
  return true;
}

// Null stands for an index past the end as well as for an object that is no longer linked, so
// callers test a single result.
SketchObject* SpecObject(HandleList list, uint32_t i) {
  SketchObject* o = i < ListCount(list) ? ObjectAt(list, static_cast<uint16_t>(i)) : nullptr;
  return o && !IsNotLinked(o) ? o : nullptr;
}

/*
** Image i of the transaction: the vector's end for its start point, the
** centre or mirror for itself (shown again when hidden), else a new or
** reused image of the construction.
*/
SketchObject* CreateTransformedImage(int32_t index, void* userData, int32_t* status) {
  TransformBuildSpec* spec = static_cast<TransformBuildSpec*>(userData);
  SketchObject* x = SpecObject(spec->selection, static_cast<uint32_t>(index));
  if (!x) return nullptr;
  SketchObject* existing = nullptr;
  // These tests rely on the order in which CollectTransformParameters appends: the vector's start
  // is parent 0 and its end parent 1, while a centre or mirror is parent 0. The range test further
  // needs the rotate, dilate and reflect codes to lie together between kCodeRotateFixed and
  // kCodeReflect.
  if (spec->code == kCodeTranslateByVector && x == SpecObject(spec->parents, 0)) {
    existing = SpecObject(spec->parents, 1);
  } else if (spec->code >= kCodeRotateFixed && spec->code <= kCodeReflect && x == SpecObject(spec->parents, 0)) {
    existing = x;
  }
  if (existing) {
    *status = kCreationReused;
    // Showing a hidden object changes the sketch, so the reshown bit is reported to the
    // transaction along with the reuse.
    if (existing->hidden != kShown) {
      SetObjectHidden(existing, kShown, false);
      *status |= kCreationReshown;
    }
    return existing;
  }
  HandleList block = 0;
  // Every image gets a block list of its own; the request's block stays with the request, which
  // frees it after the last image.
  if (spec->blockWords > 0 && !CopyList(spec->block, &block)) return nullptr;
  HandleList parents = 0;
  // The object being transformed comes first and the parameters follow in collected order. A
  // translation by vector therefore gets three parents: object, start, end.
  bool ok = ListAppendObject(&parents, x);
  for (uint32_t i = 0; ok && i < ListCount(spec->parents); ++i) {
    ok = ListAppend(&parents, ListItemAt(spec->parents, static_cast<uint16_t>(i)));
  }
  // Up to this point the two lists are still ours and must be freed on failure. Once they are
  // handed to CreateObjectByCode they are not touched here again, even when it answers null.
  if (!ok) {
    ListFree(&parents);
    ListFree(&block);
    return nullptr;
  }
  SketchObject* image = CreateObjectByCode(spec->code, nullptr, parents, block, true, false, status);
  if (!image) return nullptr;
  if (!spec->preview) {
    image->drawFlags &= static_cast<uint8_t>(~kDrawPreview);  // a preview image reused for good
    AutoShowPointLabel(image);
  } else if (*status == kCreationNew) {
    // Only an image that is really new is flagged. A reused one was in the sketch before the
    // preview and must not be turned into a preview object.
    image->drawFlags |= kDrawPreview;
  }
  return image;
}

/* Selects the saved objects again, oldest first, so the selection keeps its order. */
void RestoreSavedSelection() {
  DeselectAll();
  for (uint32_t i = 0; i < g_preview.savedCount; ++i) {
    SketchObject* o = SpecObject(g_preview.savedSelection, i);
    // Saved objects that are no longer linked or in order are skipped, so the restored selection
    // can be smaller than the saved one.
    if (o && InOrder(o)) SelectObject(o);
  }
}

// --- Texts ---------------------------------------------------------------------------------

struct TemplateObjects {
  // Indexed by placeholder digit less one: placeholder 1 is objects[0], placeholder 4 is
  // objects[3]. Unused entries stay null and come out as empty text.
  const SketchObject* objects[4];
  const SketchObject* named;  // what a named placeholder (item 29's) stands for
};

/*
** An object's name as mark-up: a measurement's value name, any other
** object's composed name without its type (overbars for segments and the
** like); an empty node for no object or no name.
*/
MarkupNode* NameOf(const SketchObject* o) {
  // The cast is only there because the naming functions take a non-const object.
  auto* object = const_cast<SketchObject*>(o);
  MarkupNode* name = nullptr;
  if (object && object->kind == kKindMeasurement) {
    name = ValueNameMarkup(object, nullptr);
  } else if (object) {
    name = ComposeObjectText(object, nullptr, -1, false);
  }
  return name ? name : NewMarkupNode(kEmptyNode, nullptr, 0);
}

int32_t FillPlaceholder(MarkupNode** out, const char* name, int32_t length, MarkupNode*, const ParseOptions* options) {
  const auto* given = static_cast<const TemplateObjects*>(options->user);
  const SketchObject* o = given->named;
  // A one-character name from 1 to 4 chooses from the array, so "2" gives objects[1]. Any other
  // name, longer ones included, stands for the named object.
  if (length == 1 && name[0] >= '1' && name[0] <= '4') o = given->objects[name[0] - '1'];
  *out = NameOf(o);
  return *out ? kParseOk : kParseOutOfMemory;
}

MarkupNode* FromTemplate(int item, const TemplateObjects& given) {
  ParseOptions options{};
  options.placeholder = FillPlaceholder;
  // The parser hands this pointer back to FillPlaceholder through options->user, so the objects
  // have to outlive the ParseMarkup call, which they do as the caller's local.
  options.user = const_cast<TemplateObjects*>(&given);
  MarkupNode* root = nullptr;
  const int32_t r = ParseMarkup(&root, ListString(kTemplateList, item), &options);
  // A template the parser could only read by recovering from an error is still shown; any other
  // result gives no text.
  return r == kParseOk || r == kParseRecovered ? root : nullptr;
}

// Unlike NameOf, which gives an empty node, this answers null for an empty slot so that the dialog
// can tell a missing mark from a nameless object.
MarkupNode* SlotName(int32_t slot) { return SlotHolds(slot) ? NameOf(SlotObject(slot)) : nullptr; }

}  // namespace

// --- Choosing and collecting ---------------------------------------------------------------------

int32_t ChooseTransformConstruction(const TransformDialogRecord* r) {
  switch (Item(r, kTransformWhichDialog)) {
    case kTransformTranslate: {
      // Form 2 is the marked vector, form 1 a pair of x and y distances, and form 0 a distance
      // with a direction.
      const int32_t form = Item(r, kTransformVectorForm);
      if (form == 2) return kCodeTranslateByVector;
      // One choice field serves two forms: it is the x distance in form 1 and the polar distance
      // in form 0.
      const bool xMarked = Item(r, kTransformDistanceChoice) != 0;
      if (form == 1) {
        // With x marked and y typed in, for example, the choices are 1 and 0 and the result is
        // kCodeTranslateMarkedXFixedY.
        const bool yMarked = Item(r, kTransformYDistanceChoice) != 0;
        return xMarked ? (yMarked ? kCodeTranslateMarkedXY : kCodeTranslateMarkedXFixedY)
                       : (yMarked ? kCodeTranslateFixedXMarkedY : kCodeTranslateFixedXY);
      }
      if (Item(r, kTransformPolarAngleChoice) == 0) {
        return xMarked ? kCodeTranslateMarkedDistanceFixedAngle : kCodeTranslateFixedPolar;
      }
      // A marked angle measurement wins over three marked points. TransformMarksText tests in the
      // same order, so the dialog names the angle that is used.
      if (SlotHolds(kSlotAngleMeasure)) {
        return xMarked ? kCodeTranslateMarkedDistanceMarkedDirection : kCodeTranslateFixedDistanceMarkedDirection;
      }
      if (SlotHolds(kAngleLastSlot)) {
        return xMarked ? kCodeTranslateMarkedDistanceMarkedAngle : kCodeTranslateFixedDistanceMarkedAngle;
      }
      return -1;
    }
    case kTransformRotate:
      if (Item(r, kTransformRotationChoice) == 0) return kCodeRotateFixed;
      if (SlotHolds(kSlotAngleMeasure)) return kCodeRotateByMeasure;
      if (SlotHolds(kAngleLastSlot)) return kCodeRotateByThreePoints;
      return -1;
    case kTransformDilate:
      // The typed ratio needs no marks. For a marked one the order is ratio value, then segments,
      // then points, and the first that is there decides.
      if (Item(r, kTransformRatioChoice) == 0) return kCodeDilateFixed;
      if (SlotHolds(kSlotRatioMeasure)) return kCodeDilateByMarkedFactor;
      if (SlotHolds(kSlotSegmentRatioHead)) return kCodeDilateBySegmentRatio;
      if (SlotHolds(kSlotPointRatioHead)) return kCodeDilateByThreePointRatio;
      return -1;
    default:
      return -1;
  }
}

bool CollectTransformParameters(const TransformDialogRecord* r, TransformBuildSpec* spec, bool preview) {
  // The code must be set before this call: its table row leads to the variant whose flags decide
  // which marks and which record fields are read.
  const ConstructionCodeRow* row = GetConstructionCodeRow(spec->code);
  const TransformVariant* v = row ? GetTransformVariant(row->transformVariant) : nullptr;
  // Cleared before the first possible refusal, so a caller that gets false holds no stale list
  // handles.
  spec->parents = 0;
  spec->block = 0;
  if (!v) return false;
  spec->parentCount = v->parentCount;
  spec->blockWords = v->memoryWords;
  const uint32_t flags = v->flags;
  ParentCollector in{&spec->parents};
  bool refused = false;
  // The first alert sets refused, so a second problem stays silent. A preview is refused in the
  // same way but shows nothing.
  auto alert = [&](ResultCode code) {  // one alert refuses the command
    if (!preview && !refused) ShowEngineAlert(code);
    refused = true;
  };

  // The order of the flag tests below fixes the order of the parents. Centre and mirror come first
  // because CreateTransformedImage looks for them at index 0.
  if (flags & kTfCentre) {
    SketchObject* centre = in.Take(kSlotCentre, kAskCentre);
    // The centre is its own image, so with nothing else selected the command would make nothing
    // new. The same holds for the mirror below.
    if (!preview && OnlySelected(centre)) alert(kAlertCentreOnly);
  }
  if (flags & kTfMirror) {
    SketchObject* mirror = in.Take(kSlotMirror, kAskMirror);
    if (!preview && OnlySelected(mirror)) alert(kAlertMirrorOnly);
  }
  if (flags & kTfAngleValue) in.Take(kSlotAngleMeasure, kAskAngle);
  if (flags & kTfAnglePoints) {
    PointD p[3];
    bool points = true;
    int k = 0;
    for (int32_t slot : {kAngleFirstSlot, kAngleVertexSlot, kAngleLastSlot}) {
      // Take stands on the left of && so that it runs for all three slots. With the operands
      // swapped, one point without a position would keep the later ones out of the parent list.
      points = PointPosition(in.Take(slot, kAskAngle), &p[k++]) && points;
    }
    double c, s;
    // The cosine and sine are thrown away; only whether PointLineRelation can find them for these
    // three points matters. If it cannot, the user is asked, as for an undefined angle.
    if (points && !PointLineRelation(p[0], p[1], p[2], nullptr, nullptr, &c, &s, nullptr)) in.Ask(kAskAngle);
  }
  if (flags & kTfRatioValue) in.Take(kSlotRatioMeasure, kAskRatio);
  if (flags & kTfRatioPoints) {
    PointD q[3];
    bool points = true;
    int k = 0;
    for (int32_t slot : {kRatioFirstSlot, kRatioSecondSlot, kRatioThirdSlot}) {
      points = PointPosition(in.Take(slot, kAskRatio), &q[k++]) && points;
    }
    double t;
    // The parents are stored as first, second, third, but the relation is asked with the second
    // point ahead of the first. As with the angle, only success counts and the value is dropped.
    if (points && !PointLineRelation(q[1], q[0], q[2], nullptr, &t, nullptr, nullptr, nullptr)) in.Ask(kAskRatio);
  }
  if (flags & kTfRatioSegments) {
    in.Take(kNumeratorSlot, kAskRatio);
    in.Take(kDenominatorSlot, kAskRatio);
  }
  if (flags & kTfFirstDistance) in.Take(kSlotFirstDistance, kAskDistance);
  if (flags & kTfSecondDistance) in.Take(kSlotSecondDistance, kAskDistance);
  if (flags & kTfVector) {
    // Start before end: CreateTransformedImage takes parent 0 as the start and answers parent 1 as
    // its image.
    in.Take(kVectorStartSlot, kAskVector);
    in.Take(kVectorEndSlot, kAskVector);
  }

  // Starts zeroed, so items that the construction does not use hold 0 rather than leftovers.
  TransformParamBlock block{};
  const bool rotation = Item(r, kTransformWhichDialog) == kTransformRotate;
  if (flags & kTfAngleItem) {
    // The record must still be in the page's units here, which is why RunTransformDialog converts
    // it back only after collecting.
    const double value = Real(r, rotation ? kTransformRotationAngle : kTransformPolarAngle);
    block.angle = AngleItem(value);
    // Only a rotation by zero is refused, since it would put each image on its original. Zero is a
    // valid direction for a translation.
    if (rotation && AngleToRadians(value, CurrentPageUnits().angleUnit) == 0) alert(kAlertZeroAngle);
  }
  if (flags & kTfRatioItem) {
    const double numerator = Real(r, kTransformRatioNumerator), denominator = Real(r, kTransformRatioDenominator);
    // The numerator is tested first, so 0/0 reports a zero ratio and not an infinite one. An
    // accepted pair such as 1 and 2 gives 0.5.
    if (numerator == 0) {
      alert(kAlertZeroRatio);
    } else if (denominator == 0) {
      alert(kAlertInfiniteRatio);
    } else {
      block.ratio = numerator / denominator;
    }
  }
  if (flags & kTfFirstDistanceItem) block.distance[0] = DistanceItem(Real(r, kTransformDistance));
  if (flags & kTfSecondDistanceItem) block.distance[1] = DistanceItem(Real(r, kTransformYDistance));

  // The block is built only when no slot was empty and no alert was raised, and the question comes
  // last, so the user is not asked about a command that is already refused.
  bool ok = in.ok && !refused && MakeTransformParamList(block, *v, &spec->block);
  if (ok && in.question && !preview) ok = AskEngineQuestion(in.question, false, 0);
  if (ok && in.question && preview) ok = false;  // a preview of parameters that are not there shows nothing
  if (!ok) {
    ListFree(&spec->parents);
    ListFree(&spec->block);
  }
  return ok;
}

bool ConstructTransformedImages(TransformBuildSpec* spec) {
  bool ok = false;
  // The transaction works by index on this copy, because the images become the selection in the
  // course of it. An empty selection makes nothing and answers false.
  if (SnapshotSelection(&spec->selectionCount, &spec->selection, 0) && spec->selectionCount > 0) {
    ok = ConstructTransaction(!spec->preview, false, static_cast<int32_t>(spec->selectionCount),
                              CreateTransformedImage, nullptr, spec, kUndoTypeFromSelection) != nullptr;
  }
  // Runs on success and failure alike, so the caller must not use the request's lists after this
  // call.
  FreeTransformBuildSpec(spec);
  return ok;
}

void FreeTransformBuildSpec(TransformBuildSpec* spec) {
  ListFree(&spec->selection);
  ListFree(&spec->parents);
  ListFree(&spec->block);
  spec->selectionCount = 0;
}

// --- The preview and the dialogs ----------------------------------------------------------------

int UpdateTransformPreview(void* data) {
  TransformDialogRecord* r = RecordOf(data);
  Sketch* page = CurrentPage();
  if (!page) return 0;
  if (g_preview.made) {
    g_preview.made = false;
    // Only the step the preview made is taken back: when it is no longer
    // the last one done (the history was trimmed), nothing else is undone.
    if (PageLastDone(page) == g_preview.previewStep && ReplayUndoRecord(1) == kResultOk) DropRedoRecords(page, nullptr);
    // The undone step was dropped from the redo records so that the user cannot redo a preview;
    // the pointer must not outlive it.
    g_preview.previewStep = nullptr;
    // Making the preview changed the selection to its images. Without this the next preview would
    // transform those images and not the user's objects.
    RestoreSavedSelection();
  }
  // With the flag at 0 the function only takes the old preview away, which is how
  // RunTransformDialog cleans up at the end.
  if (Item(r, kTransformDialogOpen)) {
    TransformBuildSpec spec{};
    spec.code = ChooseTransformConstruction(r);
    spec.preview = true;
    if (spec.code >= 0 && CollectTransformParameters(r, &spec, true)) {
      UndoRecord* before = PageLastDone(page);
      ConstructTransformedImages(&spec);
      // Whether there is something to take back is read from the undo history and not from the
      // result of the construction: only a new last record counts as a preview step.
      UndoRecord* after = PageLastDone(page);
      if (after != before) {
        g_preview.made = true;
        g_preview.previewStep = after;
      }
    }
  }
  return 0;
}

int32_t RunTransformDialog(int32_t which) {
  Sketch* page = CurrentPage();
  // Reflect has no dialog and is refused here along with any unknown number.
  if (!page || which < 0 || which > static_cast<int32_t>(kTransformDilate)) return 0;
  TransformDialogRecord* r = &page->transformDialog;
  FieldRecord* it = r->items;
  if (!SnapshotSelection(&g_preview.savedCount, &g_preview.savedSelection, 0)) return 0;
  g_preview.made = false;
  it[kTransformWhichDialog].value.integer = which;
  if (which != kTransformTranslate &&
      !GetMarkedCenter(which == kTransformRotate ? kCentreForRotation : kCentreForDilation)) {
    // This exit comes before ToPageUnits, so only the saved selection has to be given back and the
    // record is still in radians and pixels.
    ListFree(&g_preview.savedSelection);
    return 0;
  }
  ToPageUnits(r, which);
  // Has to be set before the call below, or no first preview would be made.
  it[kTransformDialogOpen].value.integer = 1;
  UpdateTransformPreview(r);
  layers::BeginDialogPick(AcceptTransformPick, TransformPicked, nullptr, r);
  // The help topics follow the dialog numbers, so Rotate, with number 1, gets topic 2 + 1 = 3.
  const int32_t ok = RunModalDialog(which, r, UpdateTransformPreview, kHelpTopicTranslate + which, kPickInSketch);
  layers::EndDialogPick();
  // Runs after Cancel as well as OK: the preview is undone and the user's selection restored
  // before the real images are made from it.
  it[kTransformDialogOpen].value.integer = 0;
  UpdateTransformPreview(r);
  // Only now can the saved selection go, since the update just above still restored from it.
  ListFree(&g_preview.savedSelection);
  g_preview.savedCount = 0;
  g_picked = nullptr;
  int32_t made = 0;
  if (ok) {
    TransformBuildSpec spec{};
    // Chosen afresh from the final choices and marks, this time with alerts and questions allowed.
    spec.code = ChooseTransformConstruction(r);
    if (spec.code >= 0 && CollectTransformParameters(r, &spec, false)) made = ConstructTransformedImages(&spec) ? 1 : 0;
  }
  // Done on Cancel too, so the values entered stay in the record for the next time the dialog
  // opens.
  FromPageUnits(r, which);
  return made;
}

int32_t TransformCommand(uint32_t parameter) {
  Sketch* page = CurrentPage();
  if (!page) return 0;
  if (parameter == kTransformReflect) {
    if (!GetMarkedMirror()) {
      ShowEngineAlert(kAlertNoMirror);
      return 0;
    }
    TransformBuildSpec spec{};
    spec.code = kCodeReflect;
    if (!CollectTransformParameters(&page->transformDialog, &spec, false)) return 0;
    return ConstructTransformedImages(&spec) ? 1 : 0;
  }
  // The cast turns very large parameters into negative numbers, which RunTransformDialog refuses
  // by its range test.
  return RunTransformDialog(static_cast<int32_t>(parameter));
}

// --- Picking -----------------------------------------------------------------------------------------

int AcceptTransformPick(SketchObject* object, void* data) {
  const TransformDialogRecord* r = RecordOf(data);
  // 0 doubles as the refusal: each case sets a hint only for an object that would change
  // something, and an object already in its slot gets none.
  int32_t hint = 0;
  // Images made by the preview vanish at the next update, so they cannot be marked unless they
  // belong to the tool application set.
  if (object && (!(object->drawFlags & kDrawPreview) || ObjectInMarkSet(kSetToolApplication, object))) {
    const bool point = TypeIsA(object->type, kTypePoint);
    const bool angle = TypeIsA(object->type, kTypeAngleMeasure);
    switch (Item(r, kTransformWhichDialog)) {
      case kTransformTranslate:
        if (point) {
          // Picking the present end point again would make it both start and end of the vector.
          hint = SlotObject(kVectorEndSlot) == object ? 0 : kHintVectorPoint;
        } else if (TypeIsA(object->type, kTypeDistanceMeasure)) {
          // The first distance is refused only in the polar form. In the x and y form the same
          // measurement may be picked again, because there it goes to the second distance.
          const bool polarTaken = SlotObject(kSlotFirstDistance) == object && Item(r, kTransformVectorForm) == 0;
          hint = polarTaken ? 0 : kHintDistance;
        } else if (angle) {
          hint = SlotObject(kSlotAngleMeasure) == object ? 0 : kHintAngle;
        }
        break;
      case kTransformRotate:
        if (point) {
          // A point that is the whole selection is refused as a centre, which spares the user the
          // alert for it on OK.
          hint = SlotObject(kSlotCentre) == object || OnlySelected(object) ? 0 : kHintRotateCentre;
        } else if (angle) {
          hint = SlotObject(kSlotAngleMeasure) == object ? 0 : kHintRotateAngle;
        }
        break;
      case kTransformDilate:
        if (point) {
          hint = SlotObject(kSlotCentre) == object || OnlySelected(object) ? 0 : kHintDilateCentre;
        } else if (TypeIsA(object->type, kTypeRatioValue)) {
          hint = SlotObject(kSlotRatioMeasure) == object ? 0 : kHintDilateRatio;
        } else if (object->kind == kKindStraight && TypeIsA(object->type, kTypeStraight)) {
          hint = SlotObject(kDenominatorSlot) == object ? 0 : kHintDilateSegment;
        }
        break;
      default:
        break;
    }
  }
  if (hint == 0) {
    ClearStatusProvider(0);
    return 0;
  }
  layers::SetPointerHint(hint);
  return 1;
}

void TransformPicked(SketchObject* object, void*, void** followUp) {
  g_picked = object;
  // Going through the typed variable makes the compiler check the signature before the pointer
  // becomes void*; the receiver has to cast it back to TransformPickFollowUp.
  TransformPickFollowUp apply = ApplyTransformPick;
  if (followUp) *followUp = reinterpret_cast<void*>(apply);
}

int32_t ApplyTransformPick(void* data) {
  TransformDialogRecord* r = RecordOf(data);
  SketchObject* o = g_picked;
  // Cleared at once so that one pick is applied only once.
  g_picked = nullptr;
  // The object may have left the sketch's order between the pick and this follow-up.
  if (!o || !InOrder(o)) return 0;
  FieldRecord* it = r->items;
  const bool point = TypeIsA(o->type, kTypePoint);
  switch (Item(r, kTransformWhichDialog)) {
    case kTransformTranslate:
      // Picking A, B and C in turn first marks A as the end, then gives the vector from A to B,
      // then the one from B to C.
      if (point) {
        // The point picked last ends the vector; the one before it starts it.
        if (SketchObject* previous = SlotObject(kVectorEndSlot)) MarkObject(kVectorStartSlot, previous, 0);
        MarkObject(kVectorEndSlot, o, 0);
        if (SlotHolds(kVectorStartSlot)) {
          // The third choice exists only while a vector is marked, so the limit is raised along
          // with the value.
          it[kTransformVectorForm].max = 2;
          it[kTransformVectorForm].value.integer = 2;
        }
      } else if (TypeIsA(o->type, kTypeDistanceMeasure)) {
        // In the x and y form a picked distance becomes y; in the other forms it becomes the first
        // distance and the dialog goes to the polar form.
        if (Item(r, kTransformVectorForm) == 1) {
          MarkObject(kSlotSecondDistance, o, 0);
        } else {
          MarkObject(kSlotFirstDistance, o, 0);
          it[kTransformVectorForm].value.integer = 0;
        }
      } else if (TypeIsA(o->type, kTypeAngleMeasure)) {
        MarkObject(kSlotAngleMeasure, o, 0);
        it[kTransformVectorForm].value.integer = 0;
      }
      break;
    case kTransformRotate:
      if (point) {
        MarkObject(kSlotCentre, o, 0);
      } else {
        // Anything that is not a point is taken for an angle measurement, which holds because
        // AcceptTransformPick lets nothing else through for Rotate.
        MarkObject(kSlotAngleMeasure, o, 0);
        it[kTransformRotationChoice].value.integer = 1;
      }
      break;
    case kTransformDilate:
      if (point) {
        MarkObject(kSlotCentre, o, 0);
      } else if (o->kind == kKindStraight) {
        // The segment picked last is the denominator; the one before it the numerator.
        if (SketchObject* previous = SlotObject(kDenominatorSlot)) MarkObject(kNumeratorSlot, previous, 0);
        MarkObject(kDenominatorSlot, o, 0);
        // One segment gives no ratio yet, so the choice waits for the second. Picking a segment of
        // length 3 and then one of length 6 gives 3/6 = 0.5.
        if (SlotHolds(kNumeratorSlot)) it[kTransformRatioChoice].value.integer = 1;
      } else {
        MarkObject(kSlotRatioMeasure, o, 0);
        it[kTransformRatioChoice].value.integer = 1;
      }
      break;
    default:
      return 0;
  }
  // The marks and choices were changed in code and not by a dialog field, so the preview is
  // rebuilt explicitly.
  UpdateTransformPreview(r);
  return 1;
}

// --- Texts of the marks ----------------------------------------------------------------------------

MarkupNode* TransformMarksText(int32_t item, const TransformDialogRecord*, const SketchObject* object) {
  TemplateObjects given{};
  switch (item) {
    case 1:
      return SlotName(kVectorEndSlot);
    case 2:
      return SlotName(kVectorStartSlot);
    case 3:
      if (SlotHolds(kSlotAngleMeasure)) return SlotName(kSlotAngleMeasure);
      if (!IsMarkGroupSet(kSlotAnglePoint1)) return nullptr;
      given = {{SlotObject(kAngleFirstSlot), SlotObject(kAngleVertexSlot), SlotObject(kAngleLastSlot)}, nullptr};
      return FromTemplate(kAnglePointsItem, given);
    case 4:
      // The same order as in ChooseTransformConstruction: value, segments, points.
      if (SlotHolds(kSlotRatioMeasure)) return SlotName(kSlotRatioMeasure);
      if (IsMarkGroupSet(kNumeratorSlot)) {
        given = {{SlotObject(kNumeratorSlot), SlotObject(kDenominatorSlot)}, nullptr};
        return FromTemplate(kSegmentRatioItem, given);
      }
      if (!IsMarkGroupSet(kSlotRatioPoint1)) return nullptr;
      given = {{SlotObject(kRatioFirstSlot), SlotObject(kRatioSecondSlot), SlotObject(kRatioThirdSlot)}, nullptr};
      return FromTemplate(kPointRatioItem, given);
    case 5:
      return SlotName(kSlotFirstDistance);
    case 6:
      return SlotName(kSlotSecondDistance);
    case 7:
      if (!SlotHolds(kSlotCentre)) return nullptr;
      given = {{SlotObject(kSlotCentre)}, nullptr};
      return FromTemplate(kAboutCentreItem, given);
    case 8:
      if (!object) return nullptr;
      // The object is given both as placeholder 2 and as the named one, so the template may refer
      // to it either way.
      given = {{nullptr, object}, object};
      return FromTemplate(kAngleValueItem, given);
    default:
      return nullptr;  // item 0, the coordinate pair of tables, is the tables' own
  }
}

void InstallTransformCommands() { RegisterCommandHandler(kHandlerTransform, TransformCommand); }
