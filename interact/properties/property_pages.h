// Object properties, the engine's side: for one object, which of thirteen
// property pages apply, one FieldRecord array per page filled from the
// object, the Properties sheet run over them (DialogKind 4, help topic 6)
// with a change callback and picking in the sketch, and afterwards the
// values applied to the object as one undo step ("Change") or everything put
// back. The sheet sees only the PropertyPageSet and PropertiesChanged.
//
// Each page has an exchange function with a direction (load the records
// from the object, apply them, or put back what loading changed and release
// what the records own) and a defaults function that fills its records from
// a static template; PropertyPageTable indexes them by page kind. The
// records of a page are one engine block: the records, then the model's own
// data for that page (the label's text buffer and style copy, the animation
// page's working record, the iteration's values at load).
//
// In a custom tool's sketch shown in the Script View ("a tool sketch") the
// values go straight into the objects, no undo step is recorded, nothing is
// picked in the sketch and the Script View's rows follow (RefreshToolGivens).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/services/field_record.h"

struct SketchObject;

enum PropertyPageKind : int32_t {
  kPageObject = 0,
  kPageLabel = 1,
  kPageLocus = 2,         // a locus or a function plot
  kPageValue = 3,
  kPageAnimation = 4,     // an animate button
  kPageHideShow = 5,
  kPageMove = 6,
  kPageScroll = 7,
  kPageLink = 8,          // link to a page or a URL
  kPagePresentation = 9,
  kPageIteration = 10,
  kPageParameter = 11,
  kPageTable = 12,
  kPropertyPageCount = 13,
};

// The page-data record handed to the sheet: the records of each page that
// applies (null for the others), then the page kind to open first. The sheet
// stores the page shown here when it takes its pages down or closes.
struct PropertyPageSet {
  FieldRecord* pages[kPropertyPageCount];
  int32_t openKind;
};

// --- The items of each page ---------------------------------------------------------------

enum ObjectPageItem : int32_t {
  kObjectItemObject = 0,       // 9: the object
  kObjectItemPicked = 1,       // 9: the object picked in the sketch or from the menus, null at first
  kObjectItemHidden = 2,       // 1: hidden
  kObjectItemHiddenAtLoad = 3, // 1: the hidden state when loaded
  kObjectItemParents = 4,      // 2: a copy of the parents list (a HandleList), greyed when empty
  kObjectItemChildren = 5,     // 2: a copy of the children list
  kObjectItemSelectable = 6,   // 1: selectable with the mouse
  kObjectItemDescription = 7,  // 13: the description (owned)
  kObjectItemCount = 8,
};

enum LabelPageItem : int32_t {
  kLabelItemText = 0,       // 4: the label text, a buffer of kLabelTextBytes
  kLabelItemShown = 1,      // 1
  kLabelItemStyle = 2,      // 3: value.pointer is the model's TextStyle copy
  kLabelItemUseInTools = 3, // 1: the label is used when a custom tool is applied
  kLabelItemCaption = 4,    // 0 (no control): the string list 17 item that captions item 3
  kLabelItemCount = 5,
};
inline constexpr int32_t kLabelTextBytes = 256;

enum LocusPageItem : int32_t {
  kLocusItemSamples = 0,     // 5: min 10, max the preferences' maximum
  kLocusItemDiscrete = 1,    // 0: 0 continuous, 1 discrete
  kLocusItemFunction = 2,    // 9: a plot's function; usable only for plots
  kLocusItemDomainStart = 3, // 6
  kLocusItemDomainEnd = 4,   // 6
  kLocusItemSecond = 5,      // 9: a plot's second parent
  kLocusItemCount = 6,
};

enum ValuePageItem : int32_t {
  kValueItemPrecision = 0,  // 10: 0 units ... 5 hundred-thousandths
  kValueItemName = 1,       // 0: the name style 0, 1 or 3 (2 kept as it is)
  kValueItemParameter = 2,  // 6: a parameter's value; hidden for other objects
  kValueItemUnitKind = 3,   // 0 (no control): 0 none, 1 angle, 2 distance
  kValueItemCount = 4,
};

enum AnimationPageItem : int32_t {
  kAnimationItemEntries = 0,   // 11: the working copy of the entry list; flags hold the visibility word
  kAnimationItemLoaded = 1,    // 5: the target last loaded into the fields
  kAnimationItemTargets = 2,   // 11: the button's target list
  kAnimationItemSpare = 3,     // 5
  kAnimationItemShown = 4,     // 5: the target shown, from 1; max the number of targets
  kAnimationItemFields = 5,    // 5-13: the nine fields of the entry (animation_entries.h), in order
  kAnimationItemDirection = 5,
  kAnimationItemSpeedChoice = 6,
  kAnimationItemCustomSpeed = 7,
  kAnimationItemOnceOnly = 8,
  kAnimationItemDiscretely = 9,
  kAnimationItemAmount = 10,
  kAnimationItemSeconds = 11,
  kAnimationItemLow = 12,
  kAnimationItemHigh = 13,
  kAnimationItemCount = 14,
};

enum HideShowPageItem : int32_t {
  kHideShowItemMode = 0,     // 0: 0 always show, 1 always hide, 2 toggle
  kHideShowItemSelects = 1,  // 1
  kHideShowItemFades = 2,    // 1
  kHideShowItemCount = 3,
};

enum MovePageItem : int32_t {
  kMoveItemSpeed = 0,  // 10: 0 slow ... 3 instant
  kMoveItemOnce = 1,   // 0: 0 follow moving destinations, 1 take them at the press
  kMoveItemCount = 2,
};

enum ScrollPageItem : int32_t {
  kScrollItemCentre = 0,  // 0: 0 the window's top-left, 1 its centre
  kScrollItemCount = 1,
};

enum LinkPageItem : int32_t {
  kLinkItemToUrl = 0,   // 0: 0 link to a page, 1 to a URL
  kLinkItemPage = 1,    // 2: the target page's index + 1, 0 none
  kLinkItemButton = 2,  // 2: the button to press there, by its position among the pressable ones, 0 none
  kLinkItemUrl = 3,     // 13: the URL (owned)
  kLinkItemCount = 4,
};

enum PresentationPageItem : int32_t {
  kPresentItemSequential = 0,  // 0: 0 simultaneous, 1 sequential (shown with two targets or more)
  kPresentItemDeselect = 1,    // 1
  kPresentItemStopMotion = 2,  // 1
  kPresentItemEraseTraces = 3, // 1
  kPresentItemStopWhen = 4,    // 0: 0 the last action ends, 1 the first, 2 after the time
  kPresentItemTimeLimit = 5,   // 6: seconds (simultaneous)
  kPresentItemPause = 6,       // 6: seconds between actions (sequential)
  kPresentItemCount = 7,
};

enum IterationPageItem : int32_t {
  kIterationItemDepth = 0,     // 5: min 1, max set at load; usable for a fixed depth only
  kIterationItemFinalOnly = 1, // 0
  kIterationItemRandom = 2,    // 0: points on paths at random places (shown when the rule has them)
  kIterationItemNewSeed = 3,   // 1: request a new random seed
  kIterationItemCount = 4,
};

enum ParameterPageItem : int32_t {
  kParameterItemStart = 0,     // 6-s: range start and end, the amount per the seconds, the keyboard step
  kParameterItemEnd = 1,
  kParameterItemAmount = 2,
  kParameterItemSeconds = 3,
  kParameterItemKeyStep = 4,
  kParameterItemDiscrete = 5,  // 0: 0 continuous, 1 discrete
  kParameterItemCount = 6,
};

enum TablePageItem : int32_t {
  kTableItemTracks = 0,  // 1: the last row tracks the changing values
  kTableItemCount = 1,
};

// Directions of the exchange functions.
enum PropertyExchange : int32_t {
  kExchangeLoad = 0,
  kExchangeApply = 1,
  kExchangeRevert = 2,
};

// The address the Link page offers for a button without one; a page link
// whose text is still this (or empty) keeps no URL.
inline constexpr char kDefaultLinkUrl[] = "https://";

// --- The page table -----------------------------------------------------------------------

using PropertyExchangeFn = void (*)(int32_t direction, SketchObject* object, FieldRecord* records,
                                    PropertyPageSet* set);
using PropertyDefaultsFn = void (*)(FieldRecord* records);

struct PropertyPageRow {
  int32_t itemCount;
  PropertyExchangeFn exchange;
  PropertyDefaultsFn defaults;
  size_t modelBytes;  // the model's data after the records
};

/* The row of a page kind; null outside 0-12. */
const PropertyPageRow* PropertyPageTable(int32_t kind);

/* The page kind's item count (0 outside 0-12); the sheet's pages take it as their field count. */
int32_t PropertyPageItemCount(int32_t kind);

/* Whether the page applies to the object. */
bool PropertyPageApplies(SketchObject* object, int32_t kind);

/* The kind of an action button's own page: 5 hide and show, 4 animate, 6 move, 7 scroll, 8 links, 9 presentation, else 1. */
int32_t ButtonPropertyPage(const SketchObject* button);

/* The model's data of a page (after its records); null when the page has none or is not built. */
void* PropertyPageModel(PropertyPageSet* set, int32_t kind);

// --- Running the sheet --------------------------------------------------------------------

/*
** The Properties of the object, opening the page kind (page 0 when it does
** not apply): the pages are built, the sheet runs with picking in the sketch
** (not in a tool sketch), and OK applies the pages as one undo step and
** marks the document changed; Cancel puts back what the sheet changed. The
** page shown last is remembered. Nonzero for OK; *cancelled (when given)
** is 1 unless OK. 0 and nothing shown when the pages cannot be built or a
** sheet is already open.
*/
int32_t RunObjectProperties(SketchObject* object, int32_t kind, int32_t* cancelled);

/* RunObjectProperties for an object just made: its creation step, recorded next, holds the changes (none is recorded here). */
int32_t RunNewObjectProperties(SketchObject* object, int32_t kind, int32_t* cancelled);

/* RunObjectProperties for the first selected object of the current page with the page kind last shown. */
int32_t ReopenLastPropertiesPage();

/* The page kind the sheet showed when it last closed. */
int32_t LastPropertiesPage();

/*
** Fills the set for the object: each page that applies gets its records
** (made on first use) from its template and loads them; each other page's
** records are freed. Then the page to open is stored and only the object is
** selected. False when memory runs out (the pages loaded are put back and
** freed).
*/
bool BuildPropertyPages(PropertyPageSet* set, SketchObject* object, int32_t kind);

/*
** Applies every page that applies to the object of the Object page (apply)
** or puts back what the pages changed (not apply); with recordStep (never
** in a tool sketch) the applied changes are one undo step. Afterwards a
** link or presentation button with an automatic caption has it made again.
*/
void ApplyPropertyPages(PropertyPageSet* set, bool apply, bool recordStep = true);

/* Frees every page's records (after they were applied or put back). */
void FreePropertyPages(PropertyPageSet* set);

/*
** The sheet's change callback, after each exchange that saved values: the
** Value page's name choice follows the label typed (current label for a new
** label while the choice is the object's own, no name when the label is
** cleared from current label), the Iteration page's values go to the
** iteration at once, and the Animation page's fields to its working entry.
** Nonzero when the page must load its controls again.
*/
int PropertiesChanged(void* set);

/* The pick's accept test: every object; its hint on the status line (none: the hint is cleared). */
int PropertiesAcceptPick(SketchObject* object, void* set);

/* A pick: the object becomes the Object page's picked object and SwitchPropertiesObject the follow-up. */
void PropertiesPicked(SketchObject* object, void* set, void** followUp);

// The follow-up of a pick, which the sheet runs with its set between taking
// its pages down and building them again: nonzero when the set changed.
using PropertiesFollowUp = int (*)(void* set);

/*
** Moves the sheet to the picked object (Object page item 1): the pages are
** applied to the old object (as its own undo step) and built for the picked
** one, opening its Object page, or with Shift held the page shown before
** when it applies. Answers 1. A Cancel afterwards puts back only what
** changed since.
*/
int SwitchPropertiesObject(void* set);

/* The Animation page's fields and its shown target's entry, exchanged once (ExchangeAnimationEntry): 1 when the page must load again. */
int32_t ExchangeAnimationPage(PropertyPageSet* set);

/* The sentence of the Animation page's target (from 1) for its list; its length. */
size_t AnimationTargetText(PropertyPageSet* set, int32_t target, char* buffer, size_t size);

/* The pressable button (an action button that is no link) at place n (from 1) on page pageIndex of the current document; null past the last. */
SketchObject* LinkPageButton(int32_t pageIndex, int32_t n);

// --- Captions for the sheet -----------------------------------------------------------------

/* The caption of a plot's domain group: "区域", or "Domain (in degrees):" / "(in radians):" for an angle domain. */
void DomainCaptionText(SketchObject* plot, char* buffer, size_t size);

/* The caption of the Value page's first name choice ("Original Name", "Original Calculation") and whether it is enabled. */
void ValueNameRadioText(SketchObject* object, char* buffer, size_t size, bool* enabled);

/* Whether a plot's domain is measured in angle units (an r(theta) plot). */
bool PlotDomainInAngles(const SketchObject* plot);

/* Whether the current page is the custom tool shown in the Script View. */
bool InToolSketch();

/* Registers the Properties command (handler 36) and the entries the interaction layer's rooms call. */
void InstallObjectProperties();
