/*
 * Builds the sentences that describe an object from caret templates. The object's construction
 * code selects a template, the template expander calls back for each ^ code, and the code's text
 * is gathered in a bounded buffer from the object's parents, its value block or the installed
 * composer sources. A full description is expanded twice, first to measure and then to write, so
 * the object must not change in between. The ^# code expands further templates through the same
 * callback, and a shared depth counter limits that nesting.
 */
#include "text/labels/object_descriptions.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/list_pool.h"
#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/base/utf8_text.h"
#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "text/format/value_format.h"
#include "text/labels/auto_labels.h"
#include "text/labels/label_composer.h"
#include "text/labels/templates.h"

namespace {

constexpr int kSentenceList = 12;
constexpr int kOneParentMissing = 2;       // " It does not currently exist because ^A does not exist."
constexpr int kParentsMissing = 3;         // "... because some of its parents do not exist."
constexpr int kUnitList = 7;
constexpr int kAngleUnitWords = 12;        // list 7: item angle unit + 12
constexpr int kDistanceUnitWords = 9;      // list 7: item distance unit + 9
constexpr int kCalcList = 14;
constexpr int kVariableNames = 34;         // list 14: "x", "y", "theta", "r"
constexpr int kSeparatorList = 3;
constexpr int kCommaItem = 19;             // ", "
constexpr int kEllipsisItem = 30;
constexpr int32_t kMaxListedLabels = 6;
constexpr int32_t kCodeBytes = 2048;       // the longest text one code makes
constexpr int32_t kMaxDepth = 4;           // a sentence's own codes expanded inside ^#
constexpr int32_t kTypeFunction = 54;
constexpr int32_t kColourModeRgb = 3;      // bits 4-7 of a colour block's mode word

// Null until SetButtonTypeSource is called; until then action buttons get the fallback items of
// DescriptionTemplateIndex.
ButtonTypeSource g_buttonTypes = nullptr;
// Shared by all expansions and balanced within AddExpanded, so it is 0 again whenever no sentence
// is being expanded.
int32_t g_depth = 0;

// Parent i counted from 0, or null when the index is out of range or the parent is not linked.
// Callers treat both cases as a parent that has nothing to say.
SketchObject* ParentAt(const SketchObject* o, uint32_t i) {
  if (!o || i >= ListCount(o->parents)) return nullptr;
  SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(i));
  return p && !IsNotLinked(p) ? p : nullptr;
}

bool IsFunction(int32_t type) { return type == kTypeFunction || TypeIsA(type, kTypeFunction); }

// A code's text, gathered in a bounded buffer.
class CodeText {
 public:
  void Add(std::string_view text) {
    // One byte is kept back, so length_ never passes 2047 and this subtraction cannot wrap. Text
    // beyond the limit is dropped without notice.
    size_t n = Utf8FitLength(text, sizeof text_ - 1 - length_);
    std::memcpy(text_ + length_, text.data(), n);
    length_ += n;
  }
  // The buffer is not terminated, so the text must be taken with its length.
  std::string_view View() const { return {text_, length_}; }

 private:
  char text_[kCodeBytes];
  size_t length_ = 0;
};

/* An object named by its type and label (capital code) or its label alone. */
void AddName(CodeText* out, SketchObject* o, bool capital, int32_t form) {
  if (!o) return;
  if (capital) {
    char text[512] = "";
    GetTypeAndLabelText(o, form, kLabelDerived, text, sizeof text, true);
    out->Add(text);
  } else {
    out->Add(GetLabelText(o, kLabelDerived));
  }
}

/* The value block's words, read with the count checked. */
struct ValueWords {
  // Borrowed from the object's value list; count is in 32-bit words, and a double takes two of
  // them.
  const uint32_t* words;
  uint32_t count;
  bool Double(uint32_t at, double* v) const {
    // With 6 words a double may start at word 4 but not at word 5. A failed read leaves *v
    // untouched, and the caller then prints nothing.
    if (at + 2 > count) return false;
    // Words are aligned for 32 bits only, so the double is copied instead of read in place.
    std::memcpy(v, words + at, sizeof *v);
    return true;
  }
  bool Word(uint32_t at, int32_t* v) const {
    if (at + 1 > count) return false;
    *v = static_cast<int32_t>(words[at]);
    return true;
  }
};

// Where the value codes find their numbers in a value block of 32-bit words:
// a distance item is {pixels, value (double), unit, pad}, an angle item
// {minus sine, cosine, value (double), unit, pad}, a colour block a mode
// word and two doubles; plain values are doubles from the start.
constexpr uint32_t kDistanceItemWords = 6, kAngleItemWords = 8;
// Offsets within one item, in words. A second item adds the size of the item before it: the value
// of a second distance is at word 6 + 2 = 8, and that of a distance after an angle at 8 + 2 = 10.
constexpr uint32_t kDistanceValueAt = 2, kDistanceUnitAt = 4;
constexpr uint32_t kAngleValueAt = 4, kAngleUnitAt = 6;

// The precision index picks the page's setting: 0 for distances, 1 for angles, 2 for other
// numbers. Without a current page 2 is used.
void AddNumber(CodeText* out, double value, int32_t precisionIndex, int32_t format) {
  const Sketch* page = CurrentPage();
  int32_t precision = page ? page->prefs.precisions[precisionIndex] : 2;
  char text[64];
  FormatValuePlain(text, sizeof text, value, precision, format);
  out->Add(text);
}

void AddUnit(CodeText* out, int32_t unitWords, int32_t unit) {
  if (unit < 0 || unit > 2) return;  // no unit (or a damaged one): no word
  out->Add(ListString(kUnitList, unitWords + unit));
}

/* ^0 to ^9: numbers of the value block; nothing for what the block does not hold. */
void AddValueCode(CodeText* out, char code, const SketchObject* o, int32_t format) {
  // A missing value list counts as zero words, so every read below fails and the code expands to
  // nothing.
  uint32_t count = 0;
  const uint32_t* items = ListItemsAndCount(o->values, &count);
  const ValueWords v{items, items ? count : 0};
  double value = 0, second = 0;
  int32_t unit = -1;
  switch (code) {
    case '1':  // the first item as a distance
      // Value and unit are both read before anything is added, so a short block never leaves a
      // number without its unit's word being considered.
      if (v.Double(kDistanceValueAt, &value) && v.Word(kDistanceUnitAt, &unit)) {
        AddNumber(out, value, 0, format);
        AddUnit(out, kDistanceUnitWords, unit);
      }
      break;
    case '3':  // the second distance item's value, in the first item's unit
      if (v.Double(kDistanceItemWords + kDistanceValueAt, &value) && v.Word(kDistanceUnitAt, &unit)) {
        AddNumber(out, value, 0, format);
        AddUnit(out, kDistanceUnitWords, unit);
      }
      break;
    case '2':  // the distance item after a leading angle item
      if (v.Double(kAngleItemWords + kDistanceValueAt, &value) && v.Word(kAngleItemWords + kDistanceUnitAt, &unit)) {
        AddNumber(out, value, 0, format);
        AddUnit(out, kDistanceUnitWords, unit);
      }
      break;
    case '4':  // the first item as an angle
      if (v.Double(kAngleValueAt, &value) && v.Word(kAngleUnitAt, &unit)) {
        AddNumber(out, value, 1, format);
        AddUnit(out, kAngleUnitWords, unit);
      }
      break;
    case '5':  // the second plain value, an angle in radians, in the page's angle unit
      // Plain doubles take two words each, so the second one starts at word 2.
      if (v.Double(2, &value)) {
        AddNumber(out, AngleInSketchUnits(value, true), 1, format);
        AddUnit(out, kAngleUnitWords, CurrentPageUnits().angleUnit);
      }
      break;
    case '6':
    case '7':
      if (v.Double(code == '6' ? 0 : 2, &value)) AddNumber(out, value, 2, format);
      break;
    case '8':  // a percentage
      if (v.Double(0, &value)) AddNumber(out, value * 100, 2, format);
      break;
    case '9':
    case '0':  // the domain of a colour block, after its mode word
      // Both ends of the domain must be present even though only one is printed: ^9 the double at
      // word 1, ^0 the one at word 3.
      if (v.Double(1, &value) && v.Double(3, &second)) AddNumber(out, code == '9' ? value : second, 2, format);
      break;
    default:
      break;
  }
}

/* The name of the common type of the objects, plural unless there is one; then their labels. */
void AddObjectList(CodeText* out, const SketchObject* o, uint32_t first, uint32_t step, uint32_t count) {
  // Works in two passes. The first finds the common type and stops at the first absent parent; the
  // second names only the parents counted by the first, so its ParentAt calls find them again.
  // Parents are taken at first, first + step and so on, up to count of them.
  int32_t type = 0;
  uint32_t listed = 0;
  for (uint32_t i = first, k = 0; k < count; i += step, ++k) {
    const SketchObject* p = ParentAt(o, i);
    if (!p) break;
    type = listed == 0 ? EffectiveObjectType(p) : CommonAncestorType(type, EffectiveObjectType(p));
    ++listed;
  }
  if (listed == 0) return;
  char name[256] = "";
  TypeName(type, listed != 1, 0, name, sizeof name);
  out->Add(name);
  out->Add(" ");
  for (uint32_t i = first, k = 0; k < listed; i += step, ++k) {
    // Labels stop after six, but the type covers the whole list: of 8 objects the first six are
    // named, then the ellipsis item follows without a comma before it.
    if (k == static_cast<uint32_t>(kMaxListedLabels)) {
      out->Add(ListString(kSeparatorList, kEllipsisItem));
      break;
    }
    if (k > 0) out->Add(ListString(kSeparatorList, kCommaItem));
    out->Add(GetLabelText(ParentAt(o, i), kLabelDerived));
  }
}

// Declared ahead because the calls form a loop: a sentence's template calls back here, and
// ExpandCode may ask for a sentence again.
int32_t DescriptionCallout(char code, int32_t form, void* context, int32_t length, char* destination);

/* A template expanded for the request into the code text (the sentences of ^#). */
void AddExpanded(CodeText* out, std::string_view pattern, const DescriptionRequest& request) {
  // A sentence whose template contains ^# would otherwise expand itself without end. Past the
  // limit the code adds nothing.
  if (g_depth >= kMaxDepth) return;
  ++g_depth;
  char text[kCodeBytes];
  // The expander takes a plain pointer as context; DescriptionCallout turns it back into a const
  // request and only reads it.
  ExpandCaretTemplate(pattern, true, kCodeBytes - 1, text, DescriptionCallout, const_cast<DescriptionRequest*>(&request));
  --g_depth;
  out->Add(text);
}

/* ^#: why an undefined object does not exist; nothing for one that does, or in a stored construction. */
void AddSentence(CodeText* out, const DescriptionRequest& request) {
  SketchObject* o = request.object;
  const Sketch* page = CurrentPage();
  // An object that exists needs no reason, and during a stored construction none is given.
  if (o->defined || (page && page->creationContext == kCreateStoredConstruction)) return;
  SketchObject* missing = nullptr;
  int32_t undefined = 0;
  for (uint32_t i = 0, n = ListCount(o->parents); i < n; ++i) {
    SketchObject* p = ParentAt(o, i);
    if (p && !p->defined) {
      missing = p;
      ++undefined;
    }
  }
  if (undefined >= 2) {
    AddExpanded(out, ListString(kSentenceList, kParentsMissing), request);
  } else if (undefined == 1) {
    // The request now carries the missing parent in place of the object, so ^A in this sentence
    // names that parent.
    AddExpanded(out, ListString(kSentenceList, kOneParentMissing), {missing, request.format});
  } else {
    // All linked parents exist, so the reason lies in the construction itself and its row supplies
    // the sentence, if it has one.
    const ConstructionCodeRow* row = GetConstructionCodeRow(o->constructionCode);
    if (row && row->sentence > 0) AddExpanded(out, ListString(kSentenceList, row->sentence), request);
  }
}

// The longest 64-bit number, with its sign, has 20 characters and so fits with its terminator.
void AddDecimal(CodeText* out, int64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
  out->Add(text);
}

// Adds the text of one code. The switch takes its special letters first; what is left is a digit
// for the value block or a letter naming the object or a parent. A code that finds nothing to say
// adds nothing, so the template's other text stays as it is.
void ExpandCode(CodeText* out, char code, int32_t form, const DescriptionRequest& request) {
  SketchObject* o = request.object;
  if (!o) return;
  const ComposerSources* sources = GetComposerSources();
  int32_t preImages = 0, maps = 0;
  const bool counts = sources && sources->ruleCounts && sources->ruleCounts(o, &preImages, &maps);
  switch (code) {
    case '#': AddSentence(out, request); return;
    case ':': if (counts) AddDecimal(out, preImages); return;
    case ';': if (counts) AddDecimal(out, maps); return;
    // Capital X counts a repeated parent once, while x counts every entry.
    case 'X': AddDecimal(out, ListCountDistinctCyclic(o->parents)); return;
    case 'x': AddDecimal(out, ListCount(o->parents)); return;
    case 'Y': {
      const uint32_t n = ListCount(o->parents);
      int32_t type = 0;
      for (uint32_t i = 0; i < n; ++i) {
        if (const SketchObject* p = ParentAt(o, i)) {
          type = i == 0 ? EffectiveObjectType(p) : CommonAncestorType(type, EffectiveObjectType(p));
        }
      }
      char name[256] = "";
      if (type > 0) TypeName(type, n != 1, form, name, sizeof name);
      out->Add(name);
      return;
    }
    case 'I':
    case 'i': {
      if (!counts) return;
      const uint32_t k = static_cast<uint32_t>(preImages > 0 ? preImages : 0);
      const uint32_t further = o->constructionCode == kCodeIterationRuleByValue ? 1 : 0;
      AddObjectList(out, o, (code == 'I' ? 0 : k) + further, 1, k);
      return;
    }
    case 'W':
    case 'w': {
      // Splits alternating parents: W takes 0, 2, 4 and w takes 1, 3. With 5 parents the counts
      // are (5 + 1) / 2 = 3 and (4 + 1) / 2 = 2; with a single parent w has none.
      const uint32_t n = ListCount(o->parents);
      const uint32_t first = code == 'W' ? 0 : 1;
      AddObjectList(out, o, first, 2, n > first ? (n - first + 1) / 2 : 0);
      return;
    }
    case 'Z':
      if (sources && sources->definitionText) {
        char text[kCodeBytes];
        if (sources->definitionText(o, text, sizeof text) > 0) out->Add(text);
      }
      return;
    case 'z': {
      // The variable, its index kept within the four names however the object stores it.
      const int32_t variable = sources && sources->variableForm ? sources->variableForm(o) : -1;
      if (variable < 0) return;
      out->Add(ListString(kCalcList, kVariableNames + (variable > 3 ? 3 : variable)));
      return;
    }
    default:
      break;
  }
  if (code >= '0' && code <= '9') {
    AddValueCode(out, code, o, request.format);
    return;
  }
  const bool capital = code >= 'A' && code <= 'Z';
  if (!capital && !(code >= 'a' && code <= 'z')) return;
  const int32_t index = capital ? code - 'A' : code - 'a';
  // A is the object itself, B its parent 0, C its parent 1. Letters used by the switch never get
  // here, so parent 7, which would be I, cannot be named this way.
  AddName(out, index == 0 ? o : ParentAt(o, static_cast<uint32_t>(index - 1)), capital, form);
}

// Called by the template expander for each code. Without a destination it returns the length
// needed, otherwise it copies at most length bytes, unterminated, and returns how many. The text
// is built anew on each call.
int32_t DescriptionCallout(char code, int32_t form, void* context, int32_t length, char* destination) {
  const auto* request = static_cast<const DescriptionRequest*>(context);
  CodeText text;
  ExpandCode(&text, code, form, *request);
  std::string_view v = text.View();
  if (!destination) return static_cast<int32_t>(v.size());
  const size_t n = std::min(v.size(), static_cast<size_t>(length > 0 ? length : 0));
  std::memcpy(destination, v.data(), n);
  return static_cast<int32_t>(n);
}

}  // namespace

void SetButtonTypeSource(ButtonTypeSource source) { g_buttonTypes = source; }

// Picks the item of the description list. A row's item is mostly final, but 107 to 115 are markers
// resolved here by parent count, kind or stored options; for example, marker 109 with 3 parents
// gives 46. Without a row the result is 0.
int32_t DescriptionTemplateIndex(const SketchObject* object, bool forMarkup) {
  const ConstructionCodeRow* row = GetConstructionCodeRow(object->constructionCode);
  const int32_t item = row ? row->descriptionItem : 0;
  const uint32_t n = ListCount(object->parents);
  const ComposerSources* sources = GetComposerSources();
  switch (item) {
    case 107: return n == 3 ? 53 : 52;
    case 108: {
      if (n == 4) return 49;
      if (n == 3) return 48;
      const SketchObject* first = ParentAt(object, 0);
      // A first parent that is absent or not linked falls to 94 like any other kind.
      return first && (first->kind == kKindArc || first->kind == kKindArcInterior) ? 92 : 94;
    }
    case 109: return n == 4 ? 47 : n == 3 ? 46 : 93;
    case 110: {
      int32_t type = 0, options = 0;
      if (!g_buttonTypes || !g_buttonTypes(object, &type, &options)) return 74;
      constexpr int32_t kToggle = 0x4;  // hide and show buttons: toggle between the two
      if (forMarkup && type == 3 && n > 2) return 82;
      if ((type == 0 || type == 1) && (options & kToggle)) return 83;
      // Button types map straight onto items from 74 on: type 2 gives 76.
      return 74 + type;
    }
    case 111:
      switch (object->kind) {
        case kKindCaption: return 99;
        case kKindPicture: return 98;
        case kKindCalculation: return IsFunction(object->type) ? 100 : 101;
        case kKindActionButton: {
          int32_t type = 0, options = 0;
          if (g_buttonTypes && g_buttonTypes(object, &type, &options) && (type == 5 || type == 6)) {
            return type == 5 ? 79 : 80;
          }
          return 0;
        }
        default: return 0;
      }
    case 112: {
      const int32_t style = sources && sources->valueNameStyle ? sources->valueNameStyle(object) : 0;
      // This 113 is a finished list item and does not pass through the marker case of the same
      // number.
      return forMarkup && style == 1 ? 113 : 54;
    }
    case 113: {
      const int32_t form = sources && sources->variableForm ? sources->variableForm(object) : -1;
      return forMarkup && form >= 0 ? 114 : 69;
    }
    case 114: {
      int32_t preImages = 0, maps = 0;
      // Only a rule with known counts and exactly one map is single; unknown counts select the
      // items for several.
      const bool single = sources && sources->ruleCounts && sources->ruleCounts(object, &preImages, &maps) && maps == 1;
      const bool byValue = object->constructionCode == kCodeIterationRuleByValue;
      return single ? (byValue ? 15 : 14) : (byValue ? 17 : 16);
    }
    case 115: {
      if (n == 2) return 84;
      uint32_t count = 0;
      const uint32_t* words = ListItemsAndCount(object->values, &count);
      // The mode sits in bits 4 to 7 of the first word: 0x35 shifted right by 4 and masked gives
      // 3, the RGB mode.
      const bool rgb = words && count > 0 && (words[0] >> 4 & 0xF) == kColourModeRgb;
      return rgb ? 85 : 86;
    }
    default: return item;
  }
}

// Expands a single code, not a whole pattern. The return value is the full length even when the
// buffer was too small, so a result of size or more tells the caller that the text was cut. A null
// buffer only measures.
int32_t ExpandDescriptionTemplate(char code, int32_t form, const DescriptionRequest& request, char* buffer,
                                  int32_t size) {
  CodeText text;
  ExpandCode(&text, code, form, request);
  std::string_view v = text.View();
  if (buffer && size > 0) {
    size_t n = Utf8FitLength(v, static_cast<size_t>(size) - 1);
    std::memcpy(buffer, v.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int32_t>(v.size());
}

// Returns a terminated string from EngineAlloc that passes to the caller, or null when memory runs
// out.
char* ExpandObjectDescription(SketchObject* object, int32_t format, std::string_view pattern) {
  DescriptionRequest request{object, format};
  // The measuring pass: no buffer, only the length. The writing pass below relies on the codes
  // giving the same text again.
  const int32_t length = ExpandCaretTemplate(pattern, true, 0, nullptr, DescriptionCallout, &request);
  auto* text = static_cast<char*>(EngineAlloc(static_cast<size_t>(length) + 1, 0));
  if (!text) return nullptr;
  if (length == 0) {
    text[0] = '\0';
  } else {
    ExpandCaretTemplate(pattern, true, length, text, DescriptionCallout, &request);
  }
  return text;
}

char* ObjectDescription(SketchObject* object, int32_t format, int32_t list, int32_t item) {
  return ExpandObjectDescription(object, format, ListString(list, item));
}

// Uses the plain list and asks for the index without markup, so the items reserved for markup are
// not chosen.
char* DefaultObjectDescription(SketchObject* object, int32_t format) {
  return ObjectDescription(object, format, kPlainDescriptionList, DescriptionTemplateIndex(object, false));
}
