// Parametric colour: the value-to-colour mappings, the compute of row 79,
// its checked block stream and the Color Parametric command.
#include "kinds/colour/param_colour.h"

#include <cmath>
#include <cstring>

#include "core/base/list_pool.h"
#include "core/commands/command_table.h"
#include "core/model/construct_transaction.h"
#include "core/model/construction_codes.h"
#include "core/model/construction_data.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/transfer_context.h"
#include "core/model/type_hierarchy.h"
#include "core/model/undo_records.h"
#include "core/services/colour_values.h"
#include "core/services/field_record.h"
#include "core/services/ui_dialogs.h"
#include "kinds/data/object_values.h"
#include "kinds/transforms/transforms.h"
#include "text/labels/label_placement.h"

namespace {

constexpr int32_t kTypePoint = 3;
constexpr int32_t kTypePath = 6;
constexpr int32_t kTypeValue = 28;
constexpr int32_t kHandlerColourByParameter = 46;
constexpr uint32_t kCyclingMask = 0xF;
constexpr uint32_t kColouringShift = 4;

// The dialogs' fields, kept between runs (the domain last used).
enum ColourField : int32_t {
  kFieldColouring = 0,  // one value: 0 colour, 1 grey; three values: 0 red-green-blue, 1 hue-saturation-brightness
  kFieldCycling = 1,    // 0 none, 1 one-way, 2 two-way
  kFieldDomainStart = 2,
  kFieldDomainEnd = 3,
  kColourFieldCount = 4,
};

void InitColourFields(FieldRecord* f) {
  f[kFieldColouring] = {kFieldChoice, kFieldEnabled | kFieldVisible, {}, 1, 0};
  f[kFieldCycling] = {kFieldChoice, kFieldEnabled | kFieldVisible, {}, 2, 0};
  f[kFieldDomainStart] = {kFieldReal, kFieldEnabled | kFieldVisible, {}, 0, 0};
  f[kFieldDomainEnd] = {kFieldReal, kFieldEnabled | kFieldVisible, {}, 0, 0};
  // The first domain is 0 to 1, because ParamColorBlockUsable refuses equal ends.
  f[kFieldDomainEnd].value.real = 1;
}

// The one-value and three-value dialogs have separate records, so a domain entered in one does not
// show up in the other. The made flag keeps later runs from resetting them.
struct ColourDialogs {
  FieldRecord one[kColourFieldCount];
  FieldRecord three[kColourFieldCount];
  bool made;
};
ColourDialogs g_dialogs = {};

// The command's state while its transaction runs.
struct ColourCommand {
  // Owned by ColorParametricCommand, which frees it once the transaction is over;
  // CreateColoredImage picks its source from it by index.
  HandleList sources;       // the colourable objects
  SketchObject* values[3];  // the value parents in selection order
  int32_t valueCount;
  ParamColorBlock block;
};

uint8_t Byte(double channel) {
  // The negated test catches NaN as well as zero and negatives, so a NaN never reaches the integer
  // cast below. The cast drops the fraction: 0.5 gives 127.
  if (!(channel > 0)) return 0;
  if (channel >= 1) return 255;
  return static_cast<uint8_t>(channel * 255);
}

double Square(double v) { return v * v; }

/* The spectrum's channels of t in 0..1: violet through blue, cyan, green and yellow to red. */
void Spectrum(double t, double* r, double* g, double* b) {
  // Stretches 0..1 onto 3850..6750, and the bands below meet without a jump at their limits. For t
  // = 0.5, w is 5300, which gives red 0.274, green 0.978 and blue 0, a green. From about t = 0.897
  // on the result is pure red.
  const double w = t * 2900 + 3850;
  if (w < 4400) {
    *r = (4400 - w) / 600;
    *g = 0;
    *b = 1;
  } else if (w < 5100) {
    *r = 0;
    *g = 1 - Square((5100 - w) / 700);
    *b = 1 - Square((w - 4400) / 700);
  } else if (w < 6450) {
    *r = 1 - Square((6450 - w) / 1350);
    *g = 1 - Square((w - 5100) / 1350);
    *b = 0;
  } else {
    *r = 1;
    *g = 0;
    *b = 0;
  }
}

// The absolute value is needed because fmod keeps the sign of its first argument: -3 would give -1
// and be missed.
bool IsOdd(double f) { return std::fmod(std::fabs(f), 2.0) == 1.0; }

bool IsColourable(const SketchObject* o) { return TypeIsA(o->type, kTypePoint) || TypeIsA(o->type, kTypePath); }

}  // namespace

bool ParamColorBlockUsable(const ParamColorBlock& b) {
  const uint32_t cycling = b.mode & kCyclingMask;
  // The shift is not masked, so a bit set above the colouring's four makes the number too large
  // and the block is refused.
  const uint32_t colouring = b.mode >> kColouringShift;
  // The last test is not covered by the others: two finite ends such as -1e308 and 1.5e308 have a
  // difference that overflows to infinity.
  return cycling <= kCyclingTwoWay && colouring >= kColouringSpectrum && colouring <= kColouringHsb &&
         std::isfinite(b.start) && std::isfinite(b.end) && b.start != b.end && std::isfinite(b.end - b.start);
}

bool ReadParamColorBlock(const uint32_t* words, uint32_t count, ParamColorBlock* block) {
  *block = {};
  if (!words || 4 * count < kParamColorBlockBytes) return false;
  block->mode = words[0];
  // The doubles begin at words 1 and 3, where a double's alignment is not assured, and the struct
  // may have padding that the words lack. Copying field by field avoids both problems.
  std::memcpy(&block->start, words + 1, sizeof(double));
  std::memcpy(&block->end, words + 3, sizeof(double));
  return ParamColorBlockUsable(*block);
}

bool NormaliseValue(double value, double start, double end, uint32_t cycling, double* result) {
  *result = 0;
  const double length = end - start;
  if (!std::isfinite(value) || !std::isfinite(length) || length == 0) return false;
  double t = (value - start) / length;
  // A very short domain can make the quotient overflow even though value and length are finite.
  if (!std::isfinite(t)) return false;
  // The floor rounds down for negatives too, so the remainder is never below 0. Over a domain 0 to
  // 10, the value -3 gives t = -0.3, hence f = -1 and a remainder of 0.7.
  double f = std::floor(t);
  t -= f;
  // Here 25 over 0 to 10 has f = 2 and becomes 1. Setting f to 0 keeps the odd-period steps below
  // from changing a clamped value.
  if (cycling == kCyclingNone) {
    if (f < 0) t = 0;
    if (f > 0) t = 1;
    f = 0;
  }
  // Over 0 to 10 the value 10 gives f = 1 and remainder 0, and would fall back to the start of the
  // colours; it becomes 1 in period 0 instead. The value 20 has an even f and stays 0. Lowering f
  // also stops the mirroring below from turning the 1 back into 0.
  if (IsOdd(f) && t == 0) {
    t = 1;  // a value on the end of an odd period
    f -= 1;
  }
  // Over 0 to 10 the value 13 lies in period 1 with remainder 0.3 and becomes 0.7, so the colours
  // run backwards there.
  if (cycling == kCyclingTwoWay && IsOdd(f)) t = 1 - t;
  *result = t < 0 ? 0 : t > 1 ? 1 : t;
  return true;
}

void ValueToColor(double value, double start, double end, uint32_t cycling, bool spectrum, uint8_t colour[3]) {
  double t = 0;
  // The result is not tested: on failure t is 0, which gives the colour of the domain's start.
  NormaliseValue(value, start, end, cycling, &t);
  if (!spectrum) {
    colour[0] = colour[1] = colour[2] = Byte(t);
    return;
  }
  double r, g, b;
  Spectrum(t, &r, &g, &b);
  colour[0] = Byte(r);
  colour[1] = Byte(g);
  colour[2] = Byte(b);
}

void ThreeValuesToColor(double value1, double value2, double value3, double start, double end, uint32_t cycling,
                        bool rgb, uint8_t colour[3]) {
  double t1 = 0, t2 = 0, t3 = 0;
  NormaliseValue(value1, start, end, cycling, &t1);
  NormaliseValue(value2, start, end, cycling, &t2);
  NormaliseValue(value3, start, end, cycling, &t3);
  if (rgb) {
    colour[0] = Byte(t3);
    colour[1] = Byte(t2);
    colour[2] = Byte(t1);
    return;
  }
  const double h = t3, s = t2, v = t1;
  double r = v, g = v, b = v;
  // With no saturation the three channels stay equal to the brightness and the hue has no effect.
  if (s != 0) {
    const double six = 6 * h;
    const double whole = std::floor(six);
    const double d = six - whole;
    // Hue 1 gives whole = 6, which wraps to sector 0 with d = 0, the same as hue 0.
    const int32_t i = static_cast<int32_t>(std::fmod(whole, 6.0));  // hue 1 is red like hue 0
    // For h = 0.25 and s = v = 1, six is 1.5, so i = 1 and d = 0.5. Then p = 0 and q = 0.5, and
    // the bytes are 127, 255, 0.
    const double p = v * (1 - s), q = v * (1 - d * s), u = v * (1 - (1 - d) * s);
    switch (i) {
      case 0: r = v; g = u; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = u; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = u; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  colour[0] = Byte(r);
  colour[1] = Byte(g);
  colour[2] = Byte(b);
}

int ComputeParamColor(SketchObject* object, SketchObject* const* parents) {
  const uint32_t parentCount = ListCount(object->parents);
  uint32_t count = 0;
  const uint32_t* words = ListItemsAndCount(object->values, &count);
  ParamColorBlock block;
  const SketchObject* source = parents ? parents[0] : nullptr;
  const ObjectKind* kind = source ? GetObjectKind(source->kind) : nullptr;
  double v[3] = {};
  // The count admits the source plus one or three values, which also keeps the loop below inside
  // v. The object must be of the source kind's image kind, since that kind's mapping is what fills
  // in its geometry. The block is read only if ok holds, as an earlier failure skips filling it.
  bool ok = (parentCount == 2 || parentCount == 4) && ReadParamColorBlock(words, count, &block) && kind &&
            kind->mapGeometry && object->kind == kind->imageKind;
  for (uint32_t i = 1; ok && i < parentCount; ++i) {
    ok = parents[i] && parents[i]->defined && ObjectValue(parents[i], &v[i - 1]) && std::isfinite(v[i - 1]);
  }
  if (!ok) {
    object->defined = 0;
    return 0;
  }
  const uint32_t cycling = block.mode & kCyclingMask;
  const uint32_t colouring = block.mode >> kColouringShift;
  uint8_t rgb[3];
  // The number of parents chooses the path, and the colouring only chooses within it: with one
  // value, anything but the spectrum gives grey.
  if (parentCount == 2) {
    ValueToColor(v[0], block.start, block.end, cycling, colouring == kColouringSpectrum, rgb);
  } else {
    ThreeValuesToColor(v[0], v[1], v[2], block.start, block.end, cycling, colouring == kColouringRgb, rgb);
  }
  object->colour = static_cast<int32_t>(Rgb(rgb[0], rgb[1], rgb[2]));
  TransformParams identity = {};
  return kind->mapGeometry(source, object, &identity, IdentityOp);
}

ResultCode StreamCheckedColorBlock(TransferContext* context) {
  const ResultCode r = StreamParamColorBlock(context);
  HandleList& list = context->target.valueList;
  // Only a list copied into a live target is checked; other transfers return the mover's result
  // unchanged.
  if (context->operation != kTransferCopy || context->target.form != kFormLive || !list) return r;
  uint32_t count = 0;
  const uint32_t* words = ListItemsAndCount(list, &count);
  ParamColorBlock block;
  if (IsFatalError(r) || !ReadParamColorBlock(words, count, &block)) {
    // The list is a reference to the target's own field, so this frees the block that the object
    // would have used.
    ListFree(&list);
    return kResultDamaged;
  }
  return r;
}

SketchObject* CreateColoredImage(int32_t index, void* data, int32_t* status) {
  auto* c = static_cast<ColourCommand*>(data);
  SketchObject* source = ObjectAt(c->sources, static_cast<uint16_t>(index));
  HandleList parents = 0, values = 0;
  bool ok = ListAppendObject(&parents, source);
  // The source must come first and the values after it in selection order, because
  // ComputeParamColor takes parents[0] as the source and the rest as values.
  for (int32_t i = 0; ok && i < c->valueCount; ++i) ok = ListAppendObject(&parents, c->values[i]);
  ok = ok && ListAlloc(5, 5, &values);
  if (!ok) {
    ListFree(&parents);
    ListFree(&values);
    return nullptr;
  }
  uint32_t* words = ListItems(values);
  // The same five-word layout that ReadParamColorBlock expects: the mode, then two words for each
  // end.
  words[0] = c->block.mode;
  std::memcpy(words + 1, &c->block.start, sizeof(double));
  std::memcpy(words + 3, &c->block.end, sizeof(double));
  SketchObject* image = CreateObjectByCode(kCodeParamColoredImage, nullptr, parents, values, true, false, status);
  // An image that was not newly created keeps its own trace setting and label.
  if (image && *status == kCreationNew) {
    image->trace = source->trace;
    if (TypeIsA(image->type, kTypePoint)) AutoShowPointLabel(image);
  }
  return image;
}

int32_t ColorParametricCommand(uint32_t) {
  Sketch* page = CurrentPage();
  if (!page) return 0;
  ColourCommand c = {};
  HandleList selection = 0;
  uint32_t count = 0;
  if (!SnapshotSelection(&count, &selection, 0)) return 0;
  int32_t values = 0;
  bool colourable = false;
  for (uint32_t i = 0; i < count; ++i) {
    SketchObject* o = ObjectAt(selection, static_cast<uint16_t>(i));
    if (TypeIsA(o->type, kTypeValue)) {
      // Counting goes on past three while storing stops, so a fourth value is refused below
      // without writing outside the array.
      if (values < 3) c.values[values] = o;
      ++values;
    } else if (IsColourable(o)) {
      colourable = true;
    }
  }
  if (!colourable || (values != 1 && values != 3)) {
    ListFree(&selection);
    return 0;
  }
  c.valueCount = values;
  if (!g_dialogs.made) {
    InitColourFields(g_dialogs.one);
    InitColourFields(g_dialogs.three);
    g_dialogs.made = true;
  }
  FieldRecord* fields = values == 1 ? g_dialogs.one : g_dialogs.three;
  const int32_t kind = values == 1 ? kDialogColourOneValue : kDialogColourThreeValues;
  if (!RunModalDialog(kind, fields, nullptr, 0, 0)) {
    ListFree(&selection);
    return 0;
  }
  const double start = fields[kFieldDomainStart].value.real, end = fields[kFieldDomainEnd].value.real;
  const int32_t colouring = fields[kFieldColouring].value.integer, cycling = fields[kFieldCycling].value.integer;
  // A cycling outside 0 to 2 becomes none. The added constants are the colouring already shifted
  // by four bits: two-way grey from one value is 2 + 32 = 34, and one-way red-green-blue is 1 + 48
  // = 49.
  const uint32_t mode = static_cast<uint32_t>(cycling < 0 || cycling > 2 ? 0 : cycling) +
                        (values == 1 ? (colouring == 1 ? 32u : 16u) : (colouring == 1 ? 64u : 48u));
  c.block = {mode, start, end};
  if (!ParamColorBlockUsable(c.block)) {  // equal ends (or ends that are no numbers) end the command
    ListFree(&selection);
    return 0;
  }
  // Walks the snapshot and not the live selection, so deselecting does not disturb the loop.
  // Afterwards only the sources are left selected for the transaction; the value objects are
  // already held in c.values.
  for (uint32_t i = 0; i < count; ++i) {
    SketchObject* o = ObjectAt(selection, static_cast<uint16_t>(i));
    if (!IsColourable(o)) {
      DeselectObject(o);
    } else if (!ListAppendObject(&c.sources, o)) {
      ListFree(&selection);
      ListFree(&c.sources);
      return 0;
    }
  }
  ListFree(&selection);
  const int32_t n = static_cast<int32_t>(ListCount(c.sources));
  // The callback runs with the index of a source and reads the command's state through the
  // pointer, so c and its list must last until this returns.
  SketchObject* last = ConstructTransaction(true, true, n, CreateColoredImage, nullptr, &c, kUndoTypeFromSelection);
  ListFree(&c.sources);
  return last ? 1 : 0;
}

void InstallParamColour() {
  RegisterConstructionCompute(kCodeParamColoredImage, ComputeParamColor);
  // Replacing the entry loses nothing, because StreamCheckedColorBlock calls the core's block
  // mover itself.
  if (ConstructionOps* ops = MutableConstructionOps(kCodeParamColoredImage)) ops->data = StreamCheckedColorBlock;
  RegisterCommandHandler(kHandlerColourByParameter, ColorParametricCommand);
}
