// The page table of the object properties: each page's template, its row
// {items, exchange, defaults, model bytes}, and which pages apply to an
// object (a table by object kind, then the rules for calculations, buttons,
// loci, parameters, tables and iterations).
#include <cstring>
#include <iterator>

#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "interact/properties/pages/page_exchanges.h"
#include "interact/properties/property_pages.h"
#include "interact/targets/action_buttons.h"
#include "kinds/params/parameters.h"
#include "kinds/calc/calc_tokens.h"
#include "kinds/loci/loci.h"
#include "kinds/values/calculations.h"

namespace {

constexpr int32_t kUsable = kFieldEnabled | kFieldVisible;
constexpr int32_t kTableType = 66;  // the Table page: tables and every type below

// clang-format off
// The templates: what each item starts from (type, flags, value, max, min).
//   type                flags    value max  min
constexpr FieldTemplate kObjectTemplate[kObjectItemCount] = {
    {kFieldCustom,        0,       0,    0,   0},  // the object
    {kFieldCustom,        0,       0,    0,   0},  // the object picked
    {kFieldButton,        kUsable, 0,    0,   0},  // hidden
    {kFieldButton,        0,       0,    0,   0},  // the hidden state at load
    {kFieldList,          kUsable, 0,    0,   0},  // parents
    {kFieldList,          kUsable, 0,    0,   0},  // children
    {kFieldButton,        kUsable, 1,    0,   0},  // selectable
    {kFieldOwnedString,   kUsable, 0,    0,   0},  // description
};
constexpr FieldTemplate kLabelTemplate[kLabelItemCount] = {
    {kFieldText,          kUsable, 0,    kLabelTextBytes, 0},  // label text
    {kFieldButton,        kUsable, 0,    0,   0},  // shown
    {kFieldShowOnly,      kUsable, 0,    0,   0},  // style
    {kFieldButton,        kUsable, 0,    0,   0},  // used by custom tools
    {kFieldChoice,        0,       0,    0,   0},  // caption item of 3
};
constexpr FieldTemplate kLocusTemplate[kLocusItemCount] = {
    {kFieldInteger,       kUsable, 0,    0,   10}, // samples
    {kFieldChoice,        kUsable, 1,    1,   0},  // continuous or discrete
    {kFieldCustom,        0,       0,    0,   0},  // a plot's function
    {kFieldReal,          kUsable, 0,    0,   0},  // domain start
    {kFieldReal,          kUsable, 0,    0,   0},  // domain end
    {kFieldCustom,        0,       0,    0,   0},  // a plot's second parent
};
constexpr FieldTemplate kValueTemplate[kValueItemCount] = {
    {kFieldSelection,     kUsable, 2,    5,   0},  // precision
    {kFieldChoice,        kUsable, 0,    3,   0},  // name style
    {kFieldReal,          0,       0,    0,   0},  // a parameter's value
    {kFieldChoice,        0,       0,    2,   0},  // its unit kind
};
constexpr FieldTemplate kAnimationTemplate[kAnimationItemCount] = {
    {kFieldEntryList,     0,       0,    0,   0},  // working entries
    {kFieldInteger,       0,       0,    0,   0},  // engine use
    {kFieldEntryList,     0,       0,    0,   0},  // targets
    {kFieldInteger,       0,       0,    0,   0},  // engine use
    {kFieldInteger,       kUsable, 0,    0,   0},  // target shown
    {kFieldList,          0,       0,    3,   0},  // direction
    {kFieldList,          0,       0,    3,   0},  // speed choice
    {kFieldReal,          0,       0,    0,   0},  // custom speed
    {kFieldButton,        kUsable, 0,    0,   0},  // once only
    {kFieldChoice,        kUsable, 0,    1,   0},  // continuous or discrete
    {kFieldReal,          0,       0,    0,   0},  // amount
    {kFieldReal,          0,       0,    0,   0},  // per seconds
    {kFieldReal,          0,       0,    0,   0},  // range low
    {kFieldReal,          0,       0,    0,   0},  // range high
};
constexpr FieldTemplate kHideShowTemplate[kHideShowItemCount] = {
    {kFieldChoice,        kUsable, 0,    2,   0},  // show, hide, toggle
    {kFieldButton,        kUsable, 0,    0,   0},  // select after showing
    {kFieldButton,        kUsable, 0,    0,   0},  // fade
};
constexpr FieldTemplate kMoveTemplate[kMoveItemCount] = {
    {kFieldSelection,     kUsable, 0,    3,   0},  // speed
    {kFieldChoice,        kUsable, 0,    1,   0},  // destinations
};
constexpr FieldTemplate kScrollTemplate[kScrollItemCount] = {
    {kFieldChoice,        kUsable, 0,    1,   0},  // top-left or centre
};
constexpr FieldTemplate kLinkTemplate[kLinkItemCount] = {
    {kFieldChoice,        kUsable, 1,    1,   0},  // page or URL
    {kFieldList,          kUsable, 0,    0,   0},  // target page
    {kFieldList,          kUsable, 0,    0,   0},  // button to press
    {kFieldOwnedString,   kUsable, 0,    0,   0},  // URL
};
constexpr FieldTemplate kPresentationTemplate[kPresentItemCount] = {
    {kFieldChoice,        kUsable, 0,    1,   0},  // simultaneous or sequential
    {kFieldButton,        kUsable, 0,    0,   0},  // deselect first
    {kFieldButton,        kUsable, 0,    0,   0},  // stop motion first
    {kFieldButton,        kUsable, 0,    0,   0},  // erase traces first
    {kFieldChoice,        kUsable, 0,    2,   0},  // stop when
    {kFieldReal,          kUsable, 0,    0,   0},  // time limit
    {kFieldReal,          kUsable, 0,    0,   0},  // pause
};
constexpr FieldTemplate kIterationTemplate[kIterationItemCount] = {
    {kFieldInteger,       kUsable, 0,    0,   1},  // depth
    {kFieldChoice,        kUsable, 0,    1,   0},  // full orbit or final only
    {kFieldChoice,        kUsable, 0,    1,   0},  // random placement
    {kFieldButton,        kUsable, 0,    0,   0},  // new seed
};
constexpr FieldTemplate kParameterTemplate[kParameterItemCount] = {
    {kFieldReal,          kUsable, 0,    0,   0},  // range start
    {kFieldReal,          kUsable, 0,    0,   0},  // range end
    {kFieldReal,          kUsable, 0,    0,   0},  // amount
    {kFieldReal,          kUsable, 0,    0,   0},  // per seconds
    {kFieldReal,          kUsable, 0,    0,   0},  // keyboard step
    {kFieldChoice,        kUsable, 0,    1,   0},  // continuous or discrete
};
constexpr FieldTemplate kTableTemplate[kTableItemCount] = {
    {kFieldButton,        kUsable, 0,    0,   0},  // last row tracks
};

//   kind                  items                  exchange                    defaults                    model bytes
constexpr PropertyPageRow kPageRows[kPropertyPageCount] = {
    {/* Object       */    kObjectItemCount,      ExchangeObjectProps,        DefaultObjectProps,         0},
    {/* Label        */    kLabelItemCount,       ExchangeLabelProps,         DefaultLabelProps,          sizeof(LabelPageModel)},
    {/* Locus        */    kLocusItemCount,       ExchangeLocusProps,         DefaultLocusProps,          0},
    {/* Value        */    kValueItemCount,       ExchangeValueProps,         DefaultValueProps,          0},
    {/* Animation    */    kAnimationItemCount,   ExchangeAnimationProps,     DefaultAnimationProps,      sizeof(AnimationPageModel)},
    {/* Hide/show    */    kHideShowItemCount,    ExchangeHideShowProps,      DefaultHideShowProps,       0},
    {/* Move         */    kMoveItemCount,        ExchangeMoveProps,          DefaultMoveProps,           0},
    {/* Scroll       */    kScrollItemCount,      ExchangeScrollProps,        DefaultScrollProps,         0},
    {/* Link         */    kLinkItemCount,        ExchangeLinkProps,          DefaultLinkProps,           0},
    {/* Presentation */    kPresentItemCount,     ExchangePresentationProps,  DefaultPresentationProps,   0},
    {/* Iteration    */    kIterationItemCount,   ExchangeIterationProps,     DefaultIterationProps,      sizeof(IterationPageModel)},
    {/* Parameter    */    kParameterItemCount,   ExchangeParameterProps,     DefaultParameterProps,      0},
    {/* Table        */    kTableItemCount,       ExchangeTableProps,         DefaultTableProps,          0},
};

// The pages each object kind has by the table alone (bit k: page kind k).
constexpr uint32_t kObjectOnly = 1u << kPageObject;
constexpr uint32_t kWithLabel = kObjectOnly | 1u << kPageLabel;
//   object kind                               pages
constexpr uint32_t kKindPages[kObjectKindCount] = {
    /* 0 caption              */ kObjectOnly,
    /* 1 point                */ kWithLabel,
    /* 2 straight object      */ kWithLabel,
    /* 3 circle               */ kWithLabel,
    /* 4 polygon interior     */ kWithLabel,
    /* 5 circle interior      */ kWithLabel,
    /* 6 locus                */ kObjectOnly | 1u << kPageLocus,
    /* 7 measurement          */ kWithLabel | 1u << kPageValue,
    /* 8 coordinate system    */ kObjectOnly,
    /* 9 axis                 */ kWithLabel,
    /* 10 action button       */ kWithLabel,
    /* 11 calculation         */ kWithLabel,
    /* 12 arc                 */ kWithLabel,
    /* 13 arc interior        */ kWithLabel,
    /* 14 iteration rule      */ kObjectOnly | 1u << kPageIteration,
    /* 15 iterated image      */ kObjectOnly | 1u << kPageIteration,
    /* 16 picture             */ kObjectOnly,
    /* 17 table               */ kObjectOnly,
};
// clang-format on
static_assert(std::size(kPageRows) == kPropertyPageCount, "a row for every page kind");
static_assert(std::size(kKindPages) == kObjectKindCount, "a row for every object kind");

/* The rules for what the table leaves out. */
bool AppliesByRule(SketchObject* object, int32_t kind) {
  switch (kind) {
    case kPageValue: {
      const CalculationKindData* d = object->kind == kKindCalculation ? CalculationDataOf(object) : nullptr;
      return d && d->form == kFormPlain;
    }
    case kPageLabel:
      return object->kind == kKindLocus && LocusTracesPoint(object);
    case kPageParameter:
      return IsParameter(object);
    case kPageTable:
      return TypeIsA(object->type, kTableType);
    case kPageIteration:
      return object->constructionCode == kCodeIteratedTable;
    default:
      return object->kind == kKindActionButton && ButtonPropertyPage(object) == kind;
  }
}

}  // namespace

void CopyFieldTemplate(const FieldTemplate* rows, int32_t count, FieldRecord* records) {
  for (int32_t i = 0; i < count; ++i) {
    records[i] = {};
    records[i].type = rows[i].type;
    records[i].flags = rows[i].flags;
    records[i].value.integer = rows[i].value;
    records[i].max = rows[i].max;
    records[i].min = rows[i].min;
  }
}

void DefaultObjectProps(FieldRecord* r) { CopyFieldTemplate(kObjectTemplate, kObjectItemCount, r); }
void DefaultLabelProps(FieldRecord* r) { CopyFieldTemplate(kLabelTemplate, kLabelItemCount, r); }
void DefaultLocusProps(FieldRecord* r) { CopyFieldTemplate(kLocusTemplate, kLocusItemCount, r); }
void DefaultValueProps(FieldRecord* r) { CopyFieldTemplate(kValueTemplate, kValueItemCount, r); }
void DefaultAnimationProps(FieldRecord* r) { CopyFieldTemplate(kAnimationTemplate, kAnimationItemCount, r); }
void DefaultHideShowProps(FieldRecord* r) { CopyFieldTemplate(kHideShowTemplate, kHideShowItemCount, r); }
void DefaultMoveProps(FieldRecord* r) { CopyFieldTemplate(kMoveTemplate, kMoveItemCount, r); }
void DefaultScrollProps(FieldRecord* r) { CopyFieldTemplate(kScrollTemplate, kScrollItemCount, r); }
void DefaultLinkProps(FieldRecord* r) { CopyFieldTemplate(kLinkTemplate, kLinkItemCount, r); }
void DefaultPresentationProps(FieldRecord* r) { CopyFieldTemplate(kPresentationTemplate, kPresentItemCount, r); }
void DefaultIterationProps(FieldRecord* r) { CopyFieldTemplate(kIterationTemplate, kIterationItemCount, r); }
void DefaultParameterProps(FieldRecord* r) { CopyFieldTemplate(kParameterTemplate, kParameterItemCount, r); }
void DefaultTableProps(FieldRecord* r) { CopyFieldTemplate(kTableTemplate, kTableItemCount, r); }

const PropertyPageRow* PropertyPageTable(int32_t kind) {
  return kind >= 0 && kind < kPropertyPageCount ? &kPageRows[kind] : nullptr;
}

int32_t PropertyPageItemCount(int32_t kind) {
  const PropertyPageRow* row = PropertyPageTable(kind);
  return row ? row->itemCount : 0;
}

int32_t ButtonPropertyPage(const SketchObject* button) {
  switch (ButtonType(button)) {
    case kButtonHide:
    case kButtonShow: return kPageHideShow;
    case kButtonAnimate: return kPageAnimation;
    case kButtonMove: return kPageMove;
    case kButtonScroll: return kPageScroll;
    case kButtonLinkPage:
    case kButtonLinkUrl: return kPageLink;
    case kButtonPresentation: return kPagePresentation;
    default: return kPageLabel;
  }
}

/*
** A given of the tool sketch has only the Object and Label pages; other
** objects have the pages of their kind's row and those the rules add.
*/
bool PropertyPageApplies(SketchObject* object, int32_t kind) {
  if (!object || kind < 0 || kind >= kPropertyPageCount) return false;
  if (IsToolGiven(object)) return kind == kPageObject || kind == kPageLabel;
  if (object->kind >= 0 && object->kind < kObjectKindCount && (kKindPages[object->kind] & (1u << kind))) return true;
  return AppliesByRule(object, kind);
}

void* PropertyPageModel(PropertyPageSet* set, int32_t kind) {
  const PropertyPageRow* row = PropertyPageTable(kind);
  if (!set || !row || row->modelBytes == 0 || !set->pages[kind]) return nullptr;
  return set->pages[kind] + row->itemCount;
}
