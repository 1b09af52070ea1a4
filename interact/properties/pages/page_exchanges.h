// What the property pages' files share: the thirteen exchange and defaults
// functions of the page table, the model's data of the pages that keep some
// after their records, and small helpers over templates and the tool sketch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/text_style.h"
#include "core/services/field_record.h"
#include "interact/properties/property_pages.h"
#include "interact/targets/animation_entries.h"

struct SketchObject;

// The field type of an entry list, data without a control.
inline constexpr int32_t kFieldEntryList = 11;

// A template row: what loading starts from.
struct FieldTemplate {
  int32_t type;
  int32_t flags;
  int32_t value;
  int32_t max;
  int32_t min;
};

/* Copies a page's template into its records (the other bytes of a record are cleared). */
void CopyFieldTemplate(const FieldTemplate* rows, int32_t count, FieldRecord* records);

// The Label page's data: the text buffer of item 0, the text the Value page's
// name choice last followed, the text and style at load, and the style copy
// of item 2.
struct LabelPageModel {
  char text[kLabelTextBytes];
  char lastSeen[kLabelTextBytes];
  char loaded[kLabelTextBytes];
  TextStyle style;
  TextStyle loadedStyle;
};

// The Animation page's data: the record the entries' field model works on,
// which the page's items are copied into and out of around each exchange.
struct AnimationPageModel {
  AnimationPageRecord record;
};

// The Iteration page's data: the iteration and its options at load, put back by Cancel.
struct IterationPageModel {
  SketchObject* rule;
  int32_t depth;
  int32_t finalOnly;
  int32_t seed;
  int32_t randomPlacement;
};

/* The iteration the object's Iteration page edits: a rule itself, an image's rule, an iterated table's; or null. */
SketchObject* IterationOfObject(SketchObject* object);

/* Whether the object is a given of the tool sketch that is current. */
bool IsToolGiven(const SketchObject* object);

/* Sets a record's flags: shown and usable, shown greyed, or hidden. */
inline void ShowField(FieldRecord* r, bool shown, bool usable = true) {
  r->flags = shown ? (usable ? kFieldEnabled | kFieldVisible : kFieldVisible) : 0;
}

/* The Animation page: its items into the entries' field model, one exchange, and back; the exchange's answer. */
int32_t ExchangeAnimationItems(FieldRecord* records, AnimationPageModel* model);

/* The Iteration page's values to its iteration at once (the live edits). */
void ApplyIterationItems(FieldRecord* records, IterationPageModel* model);

// The page table's functions, by page kind.
void ExchangeObjectProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeLabelProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeLocusProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeValueProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeAnimationProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeHideShowProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeMoveProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeScrollProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeLinkProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangePresentationProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeIterationProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeParameterProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);
void ExchangeTableProps(int32_t direction, SketchObject* object, FieldRecord* records, PropertyPageSet* set);

void DefaultObjectProps(FieldRecord* records);
void DefaultLabelProps(FieldRecord* records);
void DefaultLocusProps(FieldRecord* records);
void DefaultValueProps(FieldRecord* records);
void DefaultAnimationProps(FieldRecord* records);
void DefaultHideShowProps(FieldRecord* records);
void DefaultMoveProps(FieldRecord* records);
void DefaultScrollProps(FieldRecord* records);
void DefaultLinkProps(FieldRecord* records);
void DefaultPresentationProps(FieldRecord* records);
void DefaultIterationProps(FieldRecord* records);
void DefaultParameterProps(FieldRecord* records);
void DefaultTableProps(FieldRecord* records);
