// The measurement kind (7) and the value part it shares with plain
// calculations: the value text "<H<%N><%1xC>>" (a name part and the number
// with its unit), its refresh, the value names, the merge interface and the
// kind-data stream (chunk 2307).
#include "kinds/values/measurements.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/base/engine_memory.h"
#include "core/base/screen_rects.h"
#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/object_placement.h"
#include "core/model/object_queries.h"
#include "core/model/page_extent.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/transfer_context.h"
#include "core/storage/record_header.h"
#include "kinds/calc/calculation_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/object_values.h"
#include "text/editing/merge_interface.h"
#include "text/format/value_format.h"
#include "text/labels/auto_labels.h"
#include "text/labels/captions.h"
#include "text/labels/label_composer.h"
#include "text/labels/label_records.h"
#include "text/labels/object_text.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

constexpr std::string_view kValueTemplate = "<H<%N><%1xC>>";
constexpr std::string_view kValueWithoutUnit = "<?1<H<%=><%V>>>";
constexpr std::string_view kValueWithUnit = "<?1<H<%=><%V><%u>>>";
constexpr std::string_view kUnitPart = "<?1<%U>>";
constexpr std::string_view kEquals = " = ";
// 1/pi, so an angle stored as 1.5708 radians shows as 0.5, the multiple of pi.
constexpr double kOverPi = 0.31830988618378997;
constexpr int kTemplateList = 6;
constexpr int kUnitList = 7;
constexpr int kMeasureOfItem = 1;    // "m "
constexpr int kUndefinedItem = 2;    // "undefined"
constexpr int32_t kValueSlot = 0;
constexpr int32_t kMaxNameStyle = kValueNameLabel;

// The value part of the stored record: u16 6, u16 name style, u16 precision.
constexpr uint16_t kValuePartMark = 6;
constexpr int32_t kValuePartBytes = 6;
constexpr int32_t kHandheldValueBytes = 8;
// The length reported when a measuring pass has a live target, where there is no byte record to
// size. The assertion below keeps a creation record no larger than the object data.
constexpr int32_t kLiveRecordBytes = 48;
static_assert(sizeof(ValueCreationRecord) <= sizeof(ValueObjectData), "an object-shaped record holds a live target");

int16_t Clamp16(double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); }

// True for a plain angle only: an angle to the first power with no distance in it. Other
// dimensions, such as a distance per angle, are not shown as multiples of pi.
bool IsAngleValue(int32_t distance, int32_t angle) { return distance == 0 && angle == 1; }

/* The value in the units it is shown in: an angle of a radian page as a multiple of pi. */
double ShownValue(const ValueObjectData& d) { return d.piMultiple ? d.value * kOverPi : d.value; }

// --- The value text's call-outs ---

struct ValueText {
  SketchObject* object;
  ValueObjectData* data;
  // Null when the number should be a free-standing tree. Otherwise ValueNumber registers its run
  // here, so that a later refresh can rewrite the number without a new build.
  TextCache* cache;
  int32_t distanceExponent, angleExponent, invalid;
};

// Declared ahead because the options name this call-out while the call-out itself parses nested
// templates with those same options.
int32_t ValueCallout(MarkupNode** out, const char* name, int32_t length, MarkupNode* parent,
                     const ParseOptions* options);

// The options hold only a pointer to v, so v must outlive the parse. Nested parses pass the same v
// on and so share its units and cache.
ParseOptions ValueOptions(ValueText* v) {
  ParseOptions o = {};
  o.placeholder = ValueCallout;
  o.user = v;
  return o;
}

// Gives null for results from kParseOutOfMemory upward. The code stays in *result, so a caller can
// tell a lack of memory from other failures.
MarkupNode* Parse(std::string_view text, ValueText* v, int32_t* result) {
  MarkupNode* root = nullptr;
  const ParseOptions options = ValueOptions(v);
  *result = ParseMarkup(&root, text, &options);
  return *result < kParseOutOfMemory ? root : nullptr;
}

/* The name part: nothing, the custom tree, the label, or the measure type's template. */
MarkupNode* NamePart(ValueText* v) {
  const ValueObjectData& d = *v->data;
  // A given index overrides the name style: the label is shown even for an object set to have no
  // name.
  if (v->object->givenIndex != -1) return ObjectLabelMarkup(v->object);
  switch (d.nameStyle) {
    case kValueNoName: return NewMarkupNode(kEmptyNode, nullptr, 0);
    // A copy, because the text tree frees its parts while the object's data keeps its own custom
    // name for the next build.
    case kValueNameCustom: return d.customName ? DuplicateSubtree(d.customName) : NewMarkupNode(kEmptyNode, nullptr, 0);
    case kValueNameLabel: return ObjectLabelMarkup(v->object);
    default: {
      int32_t r = 0;
      MarkupNode* name = Parse(ListString(kTemplateList, d.nameTemplateItem), v, &r);
      // A template that fails for a reason other than memory gives an empty name, so the number
      // still appears. Out of memory gives null.
      return name ? name : (r == kParseOutOfMemory ? nullptr : NewMarkupNode(kEmptyNode, nullptr, 0));
    }
  }
}

/* "M" and a parent number: the parent's label, after "m " when it is derived. */
int32_t ParentLabel(ValueText* v, std::string_view digits, MarkupNode* parent, MarkupNode** out) {
  int32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return kParseSyntaxError;
    n = n * 10 + (c - '0');
  }
  SketchObject* p = n >= 1 ? ParentAt(v->object, static_cast<uint16_t>(n - 1)) : nullptr;
  if (!p) return kParseSyntaxError;
  MarkupNode* name = ObjectLabelMarkup(p);
  // A label that is not derived stands alone. A derived one such as AB goes into a row after the
  // prefix and reads "m AB".
  if (!name || p->label.origin != kLabelDerived) return EmitPlaceholderNode(name, parent, out);
  MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
  MarkupNode* prefix = row ? NewTextRun(ListString(kUnitList, kMeasureOfItem)) : nullptr;
  if (!prefix) {
    FreeMarkupNode(row);
    FreeMarkupNode(name);
    return kParseOutOfMemory;
  }
  AppendChildNode(row, prefix);
  AppendChildNode(row, name);
  return EmitPlaceholderNode(row, parent, out);
}

/* The number: a run in the value slot, formatted (or the "undefined" word). */
int32_t ValueNumber(ValueText* v, MarkupNode* parent, MarkupNode** out) {
  const ValueObjectData& d = *v->data;
  // Without a cache the number has no slot, so later refreshes of the object do not reach it. The
  // merged parts and ValueNameMarkup need this, as their trees are not the object's own text.
  if (!v->cache) {
    MarkupNode* number = d.valueDefined ? NumberToTextTree(ShownValue(d), d.precision)
                                        : NewTextRun(ListString(kUnitList, kUndefinedItem));
    return EmitPlaceholderNode(number, parent, out);
  }
  // The slot's run needs a node to hang from. Without a parent a row is made for it, and that row,
  // not the run, is what the caller receives.
  MarkupNode* holder = parent ? parent : NewMarkupNode(kRowNode, nullptr, 0);
  MarkupNode* run = nullptr;
  if (!holder || !AddValueTextSlot(v->cache, kValueSlot, holder, &run)) {
    // Only a row made here is freed; a parent passed in still belongs to the caller.
    if (!parent) FreeMarkupNode(holder);
    return kParseOutOfMemory;
  }
  if (d.valueDefined) {
    FormatValueText(v->cache, kValueSlot, ShownValue(d), d.precision, kValuePlain);
  } else {
    SetValueSlotText(v->cache, kValueSlot, ListString(kUnitList, kUndefinedItem));
  }
  *out = parent ? run : holder;
  return kParseOk;
}

int32_t ValueCallout(MarkupNode** out, const char* name, int32_t length, MarkupNode* parent,
                     const ParseOptions* options) {
  auto* v = static_cast<ValueText*>(options->user);
  const std::string_view text(name, static_cast<size_t>(length));
  int32_t r = 0;
  // Exact names are tested first, then the "M" prefix, and what remains goes to the object's
  // general placeholders. A new name starting with M must therefore be tested before the prefix,
  // or it is read as a parent number.
  if (text == "N") return EmitPlaceholderNode(NamePart(v), parent, out);
  if (text == "C") {
    // A ratio has both exponents 0 and so shows no unit; neither does a value whose dimension is
    // marked invalid.
    const bool unitless = v->invalid || (v->distanceExponent == 0 && v->angleExponent == 0);
    MarkupNode* part = Parse(unitless ? kValueWithoutUnit : kValueWithUnit, v, &r);
    return part ? EmitPlaceholderNode(part, parent, out) : r;
  }
  if (text == "=") {
    // The equals sign goes only when no name is shown. A given index still brings up the label, so
    // the sign stays then even with the no-name style.
    const bool noName = v->data->nameStyle == kValueNoName && v->object->givenIndex == -1;
    return EmitPlaceholderNode(noName ? NewMarkupNode(kEmptyNode, nullptr, 0) : NewTextRun(kEquals), parent, out);
  }
  if (text == "V") return ValueNumber(v, parent, out);
  if (text == "u") {
    MarkupNode* part = Parse(kUnitPart, v, &r);
    return part ? EmitPlaceholderNode(part, parent, out) : r;
  }
  if (text == "U") {
    // The units are appended straight to the holder, so with a parent the node to report is the
    // parent's new last child.
    MarkupNode* holder = parent ? parent : NewMarkupNode(kRowNode, nullptr, 0);
    if (!holder || !UnitsToMarkup(v->angleExponent, v->distanceExponent, holder, v->data->piMultiple != 0)) {
      if (!parent) FreeMarkupNode(holder);
      return kParseOutOfMemory;
    }
    *out = parent ? LastChild(parent) : holder;
    return kParseOk;
  }
  if (!text.empty() && text[0] == 'M') return ParentLabel(v, text.substr(1), parent, out);
  return ExpandObjectPlaceholder(v->object, out, name, length, parent);
}

TextCache* CacheOf(SketchObject* o) {
  CaptionText* text = CaptionTextOf(o);
  return text ? text->cache : nullptr;
}

/* Whether the text's number has its slot with no power-of-ten choice made, as a build leaves it. */
bool NumberSlotAsBuilt(SketchObject* object) {
  const TextCache* cache = CacheOf(object);
  return object->textTree && cache && CacheNode(cache, kValueSlot) && !CacheNode(cache, kValueSlot + 1);
}

/* The value's dimension as the text shows it. */
ValueText ValueTextOf(SketchObject* object, ValueObjectData* data) {
  // The exponents are read afresh for each use, but piMultiple is not set here: it stays as the
  // last build left it.
  ValueText v = {object, data, CacheOf(object), 0, 0, 0};
  MeasurementUnits(object, &v.distanceExponent, &v.angleExponent, &v.invalid);
  return v;
}

}  // namespace

// Copies the result only, not the precision, name or units. An undefined source passes on just its
// defined flag, and the destination keeps its former number.
void CopyValueObject(const SketchObject* source, SketchObject* destination) {
  const ValueObjectData* from = ValueDataOf(source);
  ValueObjectData* to = ValueDataOf(destination);
  destination->defined = source->defined;
  if (!from || !to || !source->defined) return;
  to->valueDefined = from->valueDefined;
  to->value = from->value;
}

// Measurements and calculations keep the same data layout, so both are served here. Null for a
// null object or another kind is what the functions below rely on to refuse objects they cannot
// handle.
ValueObjectData* ValueDataOf(SketchObject* object) {
  if (!object) return nullptr;
  if (object->kind == kKindMeasurement) {
    return const_cast<ValueObjectData*>(KindDataOf<ValueObjectData>(object, kKindMeasurement));
  }
  if (object->kind == kKindCalculation) {
    return const_cast<ValueObjectData*>(KindDataOf<ValueObjectData>(object, kKindCalculation));
  }
  return nullptr;
}

const ValueObjectData* ValueDataOf(const SketchObject* object) { return ValueDataOf(const_cast<SketchObject*>(object)); }

// Builds a new tree on each call, which passes to the caller to attach or free.
MarkupNode* ObjectLabelMarkup(SketchObject* object) {
  return LabelTextToNodes(GetLabelText(object, kLabelDerived), -1);
}

// Index 0 is for distances, 1 for angles and 2 for everything else. Without a current page, or
// with another index, the answer is 2 digits.
int32_t PagePrecision(int32_t index) {
  const Sketch* page = CurrentPage();
  if (!page || index < 0 || index > 2) return 2;
  return std::clamp(page->prefs.precisions[index], 0, kMaxValuePrecision);
}

// An area with exponents 2 and 0 counts as a distance and takes index 0; an angle with 0 and 1
// takes index 1. A ratio (0 and 0) or a mixed dimension takes index 2.
int32_t NewValuePrecision(int32_t distanceExponent, int32_t angleExponent) {
  const bool distanceOnly = distanceExponent != 0 && angleExponent == 0;
  const bool angleOnly = angleExponent != 0 && distanceExponent == 0;
  return PagePrecision(distanceOnly ? 0 : angleOnly ? 1 : 2);
}

// Fills the data of a new object, from a stored record or with defaults when record is null. The
// text is not built here: the value starts undefined, and the first refresh builds the text.
bool InitValueData(SketchObject* object, const ValueCreationRecord* record) {
  ValueObjectData* d = ValueDataOf(object);
  CaptionText* text = CaptionTextOf(object);
  if (!d || !text) return false;
  text->style = object->label.style;
  text->valuesSuspended = 0;
  int32_t distance = 0, angle = 0, flag = 0;
  MeasurementUnits(object, &distance, &angle, &flag);
  // Record values are clamped because they may come from outside; without a record the page's
  // setting for this dimension applies.
  d->precision = record ? std::clamp(record->precision, 0, kMaxValuePrecision) : NewValuePrecision(distance, angle);
  d->nameStyle = record ? std::clamp(record->nameStyle, 0, kMaxNameStyle) : kValueNameTemplate;
  // The tree is taken over, not copied. The caller must clear its own pointer after success, as
  // InitMeasurement does, or the name would be freed twice.
  d->customName = record && d->nameStyle == kValueNameCustom ? record->customName : nullptr;
  // Stands for no text built yet; RefreshValueText compares these with the page's units.
  d->builtDistanceUnit = d->builtAngleUnit = -1;
  d->nameTemplateItem = MeasureTemplateItem(object);
  d->valueDefined = 0;
  d->value = 0;
  if (record && record->hasPosition) {
    object->bounds = {Clamp16(record->x), Clamp16(record->y), Clamp16(record->x), Clamp16(record->y)};
  } else if (IsEmptyRect(object->bounds)) {
    const PointD at = PlaceNewObject(object->kind);
    object->bounds = {Clamp16(at.x), Clamp16(at.y), Clamp16(at.x), Clamp16(at.y)};
  }
  return SetupValueSlots(object);
}

void FreeValueData(SketchObject* object) {
  if (ValueDataOf(object)) {
    ValueObjectData* d = ValueDataOf(object);
    FreeMarkupNode(d->customName);
    // Cleared so that nothing that looks at the data after this finds a freed tree.
    d->customName = nullptr;
  }
  DestroyCaptionText(object);
}

/*
** Builds "<H<%N><%1xC>>": the name part, " = ", the number in the value slot
** (a multiple of pi for an angle of a radian page) and its unit. The text is
** built with values suspended; short of memory the old text stays.
*/
bool BuildValueText(SketchObject* object) {
  ValueObjectData* d = ValueDataOf(object);
  CaptionText* text = CaptionTextOf(object);
  if (!d || !text) return false;
  const PageUnits units = CurrentPageUnits();
  ValueText v = ValueTextOf(object, d);
  // Must be settled before the parse, since both the number and its unit read it. On a radian page
  // a right angle gives 0.5 with the pi unit instead of 1.5708.
  d->piMultiple = IsAngleValue(v.distanceExponent, v.angleExponent) && !v.invalid && units.angleUnit == kAngleRadians;
  // While this is set RecomputeMeasurement returns at once, so a recompute during the parse cannot
  // write into half-built slots.
  text->valuesSuspended = 1;
  // The slots still refer to runs of the old tree; they are emptied so that the parse can register
  // the new number in the value slot.
  ResetValueSlots(object);
  int32_t r = 0;
  MarkupNode* tree = Parse(kValueTemplate, &v, &r);
  text->valuesSuspended = 0;
  if (!tree) {
    ResetValueSlots(object);  // the old text keeps its numbers as they are
    return false;
  }
  // The old tree is freed only once the new one is complete.
  FreeMarkupNode(object->textTree);
  object->textTree = tree;
  d->builtDistanceUnit = units.distanceUnit;
  d->builtAngleUnit = units.angleUnit;
  RelayoutObjectText(object, true);
  return true;
}

// Rewrites just the number where it can. A full build is needed when there is no tree, no number
// slot, or the page's units differ from those the text was built with, since the unit and the
// choice of pi multiples are fixed in the tree.
void RefreshValueText(SketchObject* object) {
  ValueObjectData* d = ValueDataOf(object);
  if (!d) return;
  const PageUnits units = CurrentPageUnits();
  TextCache* cache = CacheOf(object);
  const bool rebuild = !object->textTree || d->builtDistanceUnit != units.distanceUnit ||
                       d->builtAngleUnit != units.angleUnit || (cache && !CacheNode(cache, kValueSlot));
  if (rebuild) {
    BuildValueText(object);
    return;
  }
  if (!cache) return;
  // A number run marked already was written since the last layout, and its choice told then.
  const bool told = CacheNode(cache, kValueSlot)->dirty != kNodeClean;
  if (d->valueDefined) {
    FormatValueText(cache, kValueSlot, ShownValue(*d), d->precision, kValuePlain);
  } else {
    SetValueSlotText(cache, kValueSlot, ListString(kUnitList, kUndefinedItem));
  }
  // The number lies in the value part's shown alternative, a tree of its own: its marks reach the root
  // only through the choice.
  if (!told) {
    for (MarkupNode* part = object->textTree->firstChild; part; part = part->nextSibling) RefreshShownAlternative(part);
  }
  RelayoutObjectText(object, true);
}

// With the template style the name can carry parents' labels and numbers, so it may change along
// with the value; the answer is then false.
bool ValueTextKeepsAllButItsNumber(SketchObject* object) {
  const ValueObjectData* d = ValueDataOf(object);
  return d && d->nameStyle != kValueNameTemplate && NumberSlotAsBuilt(object);
}

namespace {

/* The name part of a shown value text of its two parts as a build leaves them; null otherwise. */
MarkupNode* BuiltNamePart(SketchObject* object) {
  // The checks below insist on exactly two parts, with the second a choice. With any other shape
  // the callers would replace or rewrite the wrong node.
  MarkupNode* root = object->textTree;
  MarkupNode* name = root ? root->firstChild : nullptr;
  if (!ValueDataOf(object) || !CaptionTextOf(object) || !NumberSlotAsBuilt(object) || IsHiddenFromDisplay(object) ||
      !name || !name->nextSibling || name->nextSibling->nextSibling) {
    return nullptr;
  }
  return AsChoice(name->nextSibling) ? name : nullptr;  // the value's part, as "%C" makes it, after the name
}

}  // namespace

// Replaces the name alone and leaves the number's slot and unit untouched. False means nothing was
// changed, so the caller has to do a full build. Success marks the root dirty but does no layout.
bool RebuildValueName(SketchObject* object) {
  MarkupNode* old = BuiltNamePart(object);
  if (!old) return false;
  ValueObjectData* d = ValueDataOf(object);
  CaptionText* text = CaptionTextOf(object);
  MarkupNode* root = object->textTree;
  ValueText v = ValueTextOf(object, d);
  // Held off for the same reason as in a full build: expanding the name must not set off a rewrite
  // of the number.
  text->valuesSuspended = 1;
  MarkupNode* name = NamePart(&v);
  text->valuesSuspended = 0;
  if (!name) return false;
  // In the old part's place, as the build's placeholder appends it: no normalising flag on the root.
  name->parent = root;
  name->nextSibling = old->nextSibling;
  root->firstChild = name;
  // Cut loose before the free, so that freeing the old name cannot reach the root or the value
  // part, which now follows the new name.
  old->parent = nullptr;
  old->nextSibling = nullptr;
  FreeMarkupNode(old);
  MarkNodeDirty(root);
  return true;
}

// Changes the text of an existing run inside a template name. On false the caller needs another
// way to bring the name up to date.
bool RewriteValueNameNumber(SketchObject* object, std::string_view number, bool withUnit) {
  MarkupNode* name = BuiltNamePart(object);
  const ValueObjectData* d = ValueDataOf(object);
  // The test of name comes first for a reason: a name part is found only for an object with value
  // data, so d is valid after it.
  if (!name || d->nameStyle != kValueNameTemplate || object->givenIndex != -1) return false;
  const PageUnits units = CurrentPageUnits();
  // A change of units alters more than the digits, so it needs a full build.
  if (d->builtDistanceUnit != units.distanceUnit || d->builtAngleUnit != units.angleUnit) return false;
  MarkupNode* run = name;
  if (withUnit) {
    // A number with its unit is a row of at least two nodes, the number first. Without a unit the
    // name itself must be the run.
    if (name->kind != kRowNode || !name->firstChild || !name->firstChild->nextSibling) return false;
    run = name->firstChild;
  }
  if (run->kind != kTextRunNode) return false;
  return SetNodeTextCompact(run, number.data(), static_cast<int32_t>(number.size()));
}

// Returns 0 only when the object itself becomes undefined. A value that merely cannot be computed
// keeps the object and shows the "undefined" word.
int RecomputeMeasurement(SketchObject* object, SketchObject* const* parents) {
  ValueObjectData* d = ValueDataOf(object);
  const CaptionText* text = CaptionTextOf(object);
  if (!d || (text && text->valuesSuspended)) return 1;
  const MeasureType* type = GetMeasureType(MeasureTypeOf(object));
  if (!type || !type->compute) return 1;
  double value = 0;
  const int32_t outcome = type->compute(object, parents, static_cast<int32_t>(ListCount(object->parents)), &value);
  if (outcome == kMeasureUndefinedObject) {
    object->defined = 0;
    return 0;
  }
  d->valueDefined = outcome == kMeasureDefined ? 1 : 0;
  // An undefined outcome leaves the last number in place, so value may be read only together with
  // valueDefined.
  if (d->valueDefined) d->value = value;
  // A hidden object gets its new value but keeps its old text.
  if (!IsHiddenFromDisplay(object)) RefreshValueText(object);
  return 1;
}

// --- Names ----------------------------------------------------------------------------------

void SetValueNameStyle(SketchObject* object, int32_t style, MarkupNode* customName) {
  ValueObjectData* d = ValueDataOf(object);
  if (!d) {
    FreeMarkupNode(customName);
    return;
  }
  style = std::clamp(style, 0, kMaxNameStyle);
  // The caller may hand back the very tree already stored, and then it must not be freed here. If
  // the style is not custom, it is freed once, two lines further down, after the stored pointer is
  // cleared.
  if (customName != d->customName) FreeMarkupNode(d->customName);
  d->customName = style == kValueNameCustom ? customName : nullptr;
  if (style != kValueNameCustom) FreeMarkupNode(customName);
  // An unchanged style needs no work, except that a custom name may have new contents under the
  // same style.
  if (d->nameStyle == style && style != kValueNameCustom) return;
  d->nameStyle = style;
  BuildValueText(object);
  if (object->kind == kKindMeasurement || object->kind == kKindCalculation) RecomputeAndRedraw(object);
  // Comes last, so that dependents whose labels use this name see the new one.
  RelabelDependents(object);
}

void SetValueNameDefault(SketchObject* object) { SetValueNameStyle(object, kValueNameTemplate, nullptr); }
void SetValueNoName(SketchObject* object) { SetValueNameStyle(object, kValueNoName, nullptr); }
void SetValueNameLabel(SketchObject* object) { SetValueNameStyle(object, kValueNameLabel, nullptr); }

// A value without a name gives its label here, so that other texts have something to refer to.
// With a parent the new node is appended and belongs to it; otherwise the caller owns it.
MarkupNode* ValueNameMarkup(SketchObject* object, MarkupNode* parent) {
  ValueObjectData* d = ValueDataOf(object);
  if (!d) return nullptr;
  MarkupNode* name = nullptr;
  if (d->nameStyle == kValueNoName) {
    name = NewTextRun(GetLabelText(object, kLabelDerived));
  } else {
    ValueText v = ValueTextOf(object, d);
    v.cache = nullptr;  // the name part keeps no slots
    int32_t r = 0;
    name = Parse("<%N>", &v, &r);
  }
  if (name && parent) AppendChildNode(parent, name);
  return name;
}

// --- The merge interface --------------------------------------------------------------------

namespace {

int32_t HidesWhenMerged(const SketchObject*) { return 1; }
int32_t FourParts(const SketchObject*) { return 4; }

// Part 0 follows the value and is not dropped on a reset; part 1 and those above 3 follow the
// value and are dropped. Parts 2 and 3 hold names, so they do not change with the value but are
// dropped.
void RefreshRule(const SketchObject*, int32_t part, int32_t* changesWithValue, int32_t* dropOnReset) {
  *changesWithValue = part == 0 || part == 1 || part > 3 ? 1 : 0;
  *dropOnReset = part == 0 ? 0 : 1;
}

/*
** Merged part 0 the number with its unit, part 2 the name template expanded,
** part 3 the label, each a new tree; any other part the object's own text.
*/
MarkupNode* Render(SketchObject* object, int32_t part, int32_t* flatten, int32_t* joinLines, int32_t* wrapInStyle,
                   TextStyle* style, int32_t* owned) {
  *flatten = *joinLines = *wrapInStyle = 0;
  *owned = 1;
  if (const CaptionText* text = CaptionTextOf(object)) *style = text->style;
  ValueObjectData* d = ValueDataOf(object);
  if (!d) return nullptr;
  ValueText v = ValueTextOf(object, d);
  // Without this the merged number would be registered in the object's own slot and later
  // refreshes would write to the wrong tree.
  v.cache = nullptr;
  int32_t r = 0;
  switch (part) {
    case 0: {
      MarkupNode* row = NewMarkupNode(kRowNode, nullptr, 0);
      if (!row) return nullptr;
      MarkupNode* number = d->valueDefined ? NumberToTextTree(ShownValue(*d), d->precision)
                                           : NewTextRun(ListString(kUnitList, kUndefinedItem));
      if (!number) {
        FreeMarkupNode(row);
        return nullptr;
      }
      AppendChildNode(row, number);
      // An undefined value or an invalid dimension gets no unit, so the undefined word stands
      // alone.
      if (d->valueDefined && !v.invalid && !UnitsToMarkup(v.angleExponent, v.distanceExponent, row, d->piMultiple)) {
        FreeMarkupNode(row);
        return nullptr;
      }
      return row;
    }
    case 2: return Parse(ListString(kTemplateList, d->nameTemplateItem), &v, &r);
    case 3: return ObjectLabelMarkup(object);
    default:
      *owned = 0;
      *wrapInStyle = 1;
      // Lent, not given: owned is 0 and the caller must not free it. The next build replaces this
      // tree.
      return object->textTree;
  }
}

constexpr MergeInterface kMeasurementMerge = {
    .hidesWhenMerged = HidesWhenMerged,
    .partCount = FourParts,
    .refreshRule = RefreshRule,
    .render = Render,
};

}  // namespace

const MergeInterface* MeasurementMergeInterface() { return &kMeasurementMerge; }

// --- The kind-data stream -------------------------------------------------------------------

namespace {

// These two forms are runs of bytes; any other form is treated as a live structure with no cursor
// to advance.
bool IsRecord(const TransferEnd& end) { return end.form == kFormImage || end.form == kFormStored; }
bool Handheld(const TransferEnd& end) { return end.form == kFormStored && end.variant == kLayoutHandheld; }

/* The name of a text written by an older version: the plain text without its trailing blanks and "=". */
ResultCode NameFromStoredText(std::span<const uint8_t> record, int32_t recordBytes, ValueCreationRecord* target) {
  // Trimming changes the bytes and their length, so it works on a copy and the source record stays
  // intact for the caller.
  uint8_t* copy = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(recordBytes), 0));
  if (!copy) return kResultOutOfMemory;
  std::memcpy(copy, record.data(), static_cast<size_t>(recordBytes));
  int32_t length = recordBytes;
  CaptionSpec spec = {};
  int32_t bytes = 0;
  ResultCode r = kResultDamaged;
  if (TrimStoredCaptionText(copy, &length)) {
    r = ReadCaptionRecord(std::span<const uint8_t>(copy, static_cast<size_t>(length)), true, &spec, &bytes);
  }
  EngineFree(copy);
  if (IsFatalError(r)) return r;
  // A missing root, an empty node and a text run without characters all count as no name.
  const bool empty = !spec.root || (spec.root->kind == kEmptyNode) || (spec.root->kind == kTextRunNode &&
                                                                        NodeTextView(spec.root).empty());
  target->nameStyle = empty ? kValueNoName : kValueNameCustom;
  FreeMarkupNode(target->customName);
  // The tree passes to the target; an empty one is freed here instead, since the target keeps no
  // pointer to it.
  target->customName = empty ? nullptr : spec.root;
  if (empty) FreeMarkupNode(spec.root);
  return kResultOk;
}

}  // namespace

/*
** Writes or reads the text record (a custom name's text, else an empty
** text) and the value part. The live target is the creation record: the
** precision (at most 5), the name style (at most 3) and a custom name. Of a
** handheld record a third word 0 takes the name from the stored plain text;
** a record of variant 2 likewise by its fourth word.
*/
int32_t StreamValueKindData(TransferContext* c) {
  // A live source means writing. Every other source is a record, to be measured, copied or read
  // into a creation record further down.
  if (c->source.form == kFormLive) {
    auto* object = static_cast<SketchObject*>(c->source.base);
    const ValueObjectData* d = object ? ValueDataOf(object) : nullptr;
    if (!d) return kResultDataMissing;
    const bool handheld = Handheld(c->target);
    // A handheld record has no place for a custom name, so it is written with an empty text.
    const MarkupNode* name = d->nameStyle == kValueNameCustom && !handheld ? d->customName : nullptr;
    MarkupNode* empty = name ? nullptr : NewMarkupNode(kEmptyNode, nullptr, 0);
    if (!name && !empty) return kResultOutOfMemory;
    const bool plain = c->target.form == kFormStored && c->target.variant < 3;
    const int32_t recordBytes = CaptionRecordSize(name ? name : empty, plain);
    const int32_t value = handheld ? kHandheldValueBytes : kValuePartBytes;
    // Rounded up to a multiple of 4: a text record of 21 bytes with 6 bytes of value makes 27,
    // written as 28.
    const int32_t total = (recordBytes + value + 3) & ~3;
    ResultCode r = kResultOk;
    if (c->operation == kTransferMeasure) {
      c->target.length = IsRecord(c->target) ? total : kLiveRecordBytes;
    } else if (!IsRecord(c->target) || !c->target.cursor) {
      r = kResultDataMissing;
    } else if (!WriteCaptionRecord(c->target.cursor, recordBytes, name ? name : empty, object->bounds.left,
                                   object->bounds.top, plain)) {
      r = kResultOutOfMemory;
    } else {
      uint8_t* at = c->target.cursor + recordBytes;
      // Clears the padding and the words not set below, so no stray memory ends up in the record.
      std::memset(at, 0, static_cast<size_t>(total - recordBytes));
      if (handheld) {
        // The third word is set to 1, which makes the reader use the template name instead of
        // looking in the text. The precision after it is capped at 4.
        StoreLE16(at + 4, 1);
        StoreLE16(at + 6, static_cast<uint16_t>(std::min(d->precision, 4)));
      } else {
        StoreLE16(at, kValuePartMark);
        StoreLE16(at + 2, static_cast<uint16_t>(d->nameStyle));
        StoreLE16(at + 4, static_cast<uint16_t>(d->precision));
      }
      if (c->advance) c->target.cursor += total;
    }
    FreeMarkupNode(empty);
    return r;
  }
  if (!c->source.cursor || c->source.length < 0) return kResultDamaged;
  const std::span<const uint8_t> bytes(c->source.cursor, static_cast<size_t>(c->source.length));
  const bool plain = c->source.form == kFormStored && c->source.variant <= 2;
  auto* target = !IsRecord(c->target) && c->operation != kTransferMeasure
                     ? LiveCreationRecord<ValueCreationRecord>(c->target)
                     : nullptr;
  CaptionSpec spec = {};
  int32_t recordBytes = 0;
  // Without a live target no tree is requested and only the size of the text record is found,
  // which measuring and copying need.
  ResultCode running = ReadCaptionRecord(bytes, plain, target ? &spec : nullptr, &recordBytes);
  if (IsFatalError(running) || running == kResultRecordRefused) {
    FreeMarkupNode(spec.root);
    return running;
  }
  const int32_t variant = c->source.form == kFormStored ? c->source.variant : kLayoutNative;
  // The value part takes 8 bytes in a handheld record, 10 in variant 2 and 6 otherwise.
  const int32_t valueBytes = variant == kLayoutHandheld ? kHandheldValueBytes : variant == 2 ? 10 : kValuePartBytes;
  const int32_t available = c->source.length - recordBytes;
  // Six bytes are enough for every layout; words beyond the end of a shorter part read as 0.
  if (available < std::min(valueBytes, kValuePartBytes)) {
    FreeMarkupNode(spec.root);
    return kResultDamaged;
  }
  const uint8_t* value = c->source.cursor + recordBytes;
  // With 6 bytes available words 0 to 2 are read, while word 3 would end at byte 8 and gives 0.
  auto word = [&](int32_t i) -> uint16_t { return 2 * i + 2 <= available ? LoadLE16(value + 2 * i) : 0; };
  // Limited to what the source holds, because the padding at the end may be absent.
  const int32_t total = std::min(c->source.length, (recordBytes + valueBytes + 3) & ~3);
  if (c->operation == kTransferMeasure) {
    FreeMarkupNode(spec.root);
    c->target.length = IsRecord(c->target) ? total : kLiveRecordBytes;
    return running;
  }
  if (IsRecord(c->target)) {
    if (!c->target.cursor) return kResultDataMissing;
    // The bytes are copied as they stand, without clamping or a change of layout; limits apply
    // only when reading into a live target.
    std::memcpy(c->target.cursor, c->source.cursor, static_cast<size_t>(total));
  } else if (target) {
    // The target may still hold a name from earlier use.
    FreeMarkupNode(target->customName);
    target->customName = nullptr;
    target->hasPosition = 1;
    target->x = spec.x;
    target->y = spec.y;
    if (variant == kLayoutHandheld || variant == 2) {
      // The handheld layout has its name word third and its precision fourth; variant 2 has both
      // one word later.
      const int32_t precisionWord = variant == kLayoutHandheld ? 3 : 4;
      const int32_t nameWord = variant == kLayoutHandheld ? 2 : 3;
      // Words are unsigned, so an upper limit is enough.
      target->precision = std::min<int32_t>(word(precisionWord), kMaxValuePrecision);
      target->nameStyle = kValueNameTemplate;
      FreeMarkupNode(spec.root);
      spec.root = nullptr;
      // Any other value of the name word keeps the template style set above.
      if (word(nameWord) == 0) {
        const ResultCode r = NameFromStoredText(bytes, recordBytes, target);
        if (IsFatalError(r)) return r;
      }
    } else {
      target->nameStyle = std::min<int32_t>(word(1), kMaxNameStyle);
      target->precision = std::min<int32_t>(word(2), kMaxValuePrecision);
      if (target->nameStyle == kValueNameCustom) {
        // The tree moves to the target. Clearing the local pointer keeps the free below from
        // destroying it.
        target->customName = spec.root;
        spec.root = nullptr;
      }
      FreeMarkupNode(spec.root);
    }
  }
  if (c->advance) {
    // Cursor and remaining length move together, so the next reader's bounds stay right.
    c->source.cursor += total;
    c->source.length -= total;
    if (IsRecord(c->target)) c->target.cursor += total;
  }
  return running;
}

// --- The kind --------------------------------------------------------------------------------

namespace {

// A null object is a request to discard the record, which frees the custom name nobody took over.
// Returning 0 reports that the object could not be set up.
int InitMeasurement(SketchObject* object, void* argument) {
  auto* record = static_cast<ValueCreationRecord*>(argument);
  if (!object) {
    if (record) {
      FreeMarkupNode(record->customName);
      record->customName = nullptr;
    }
    return 1;
  }
  if (!InitValueData(object, record)) return 0;
  if (record) record->customName = nullptr;  // the object's now
  return 1;
}

// Accepts whatever it is asked about; this kind adds no finer test of its own.
int HitByBounds(SketchObject*, PointD) { return 1; }
int InBounds(const Rect16*, SketchObject*) { return 1; }

/* The value of a measurement or calculation (for the geometric constructions that take one). */
bool ReadObjectValue(const SketchObject* object, double* value) {
  const ValueObjectData* d = ValueDataOf(object);
  if (!d || !object->defined || !d->valueDefined) return false;
  *value = d->value;
  return true;
}

}  // namespace

// Fills the kind's table entry. Every construction code whose row names this kind shares one
// compute function, which finds the formula through the object's measure type.
void InstallMeasurementKind() {
  ObjectKind* kind = MutableObjectKind(kKindMeasurement);
  kind->recordSize = KindRecordSize<ValueObjectData>();
  kind->drawScaled = DrawCaptionForPrint;
  kind->refreshTextMetrics = RemeasureAfterPrint;
  kind->hitTest = HitByBounds;
  kind->inRectangle = InBounds;
  kind->initData = InitMeasurement;
  kind->freeData = FreeValueData;
  kind->streamGeometry = StreamFrameRect;
  kind->copyGeometry = CopyValueObject;
  kind->mapGeometry = MapFrameRect;
  kind->streamKindData = StreamValueKindData;
  kind->getValueInterface = MeasurementMergeInterface;
  kind->textObjectOps = CaptionTextOps();
  for (int32_t code = 0; code < kConstructionCodeCount; ++code) {
    const ConstructionCodeRow* row = GetConstructionCodeRow(code);
    if (row && row->kind == kKindMeasurement) RegisterConstructionCompute(code, RecomputeMeasurement);
  }
  // The reader set here also answers for calculations, since ValueDataOf accepts both kinds.
  SetObjectValueReader(ReadObjectValue);
}
