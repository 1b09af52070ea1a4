// Iteration: a construction run again and again. An iteration rule (kind
// 14, type 51; construction 16 with a fixed depth, 17 with the depth taken
// from a value) maps its pre-images, points and values, to the first images
// of each of its maps; building it copies the first images into the
// pre-images, recomputes the construction between them and records every
// geometric object of it as the next image of its iterated image (kind 15,
// type 52, construction 18), level after level up to the depth: one map
// iteratively, several maps depth first, so the images of m maps at depth n
// (m + m^2 + ... + m^n of them) lie in preorder of the tree of maps.
//
// Afterwards the pre-images, the construction between them, the stored
// parameters of points on paths and the global random seed are exactly as
// before. A build never makes more images than the preferences allow, and
// with two or more maps the depth is at most 20; short of memory the depth
// is lowered instead.
//
// The kinds' table entries, the computes of constructions 16, 17 and 18 and
// the parent roles of the rules are installed by InstallIterationKinds and
// reached only through the tables. The Iterate command and its mapping
// model are kinds/iteration/iterate_command.h.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"
#include "core/base/result_code.h"
#include "kinds/data/iterated_image_kind_data.h"
#include "kinds/data/iteration_rule_kind_data.h"

struct SketchObject;

inline constexpr int32_t kMaxDepthWithSeveralMaps = 20;
inline constexpr int32_t kIterationRuleRecordBytes = 24;  // the stored kind data
inline constexpr int32_t kIterationStateBytes = 24;       // one entry of a build's state stack
inline constexpr int32_t kDefaultIterationDepth = 3;

// Options of SetIterationOption.
enum IterationOption : int32_t {
  kIterationDepth = 0,
  kIterationFinalOnly = 1,
  kIterationSeed = 2,             // value 0 draws a new seed
  kIterationRandomPlacement = 3,
  kIterationBeginBatch = 4,
  kIterationEndBatch = 5,
};

/* The kind data of a rule or an iterated image, or null for any other object. */
IterationRuleData* RuleData(SketchObject* object);
const IterationRuleData* RuleData(const SketchObject* object);
IteratedImageKindData* ImageData(SketchObject* object);
const IteratedImageKindData* ImageData(const SketchObject* object);

/* The rule of an iterated image (parent 1) or of a table of iterated values (parent 0); null otherwise. */
SketchObject* RuleOf(const SketchObject* object);

/*
** The number of images of a depth and a number of maps: the depth for one
** map, m + m^2 + ... + m^n for more, 0 for no maps or a depth below 1.
** Worked out in 64 bits; a sum above 2^31 - 1 stops there and answers
** 2^31, so no count of 16-bit maps at any depth overflows.
*/
int64_t IterationImageCount(int32_t depth, int32_t maps);

/* The largest depth at which the maps give at most the preferences' maximum of images (0: none). */
int32_t LargestIterationDepth(int32_t depth, int32_t maps);

/*
** Lowers the depth until the images fit: their count within the
** preferences' maximum (and the depth within 20 with several maps); then,
** for a rule in its page's construction order, every iterated image child's
** buffer is sized to the count (a buffer of the right size is left where it
** is) and every table of iterated values prepared for count + 1 steps while
** fewer than two samplings are nested. When one of these fails the depth is
** lowered again (after more than two failures in a row and above 2, to 2)
** and the clamp repeated. The rule takes the count and the depth, which
** *depth receives. False when even no images could be had.
*/
bool ClampIterationDepth(SketchObject* rule, int32_t* depth);

/*
** The depth a value gives: min(trunc(value), the maximum), at most 20 with
** several maps, and 0 for an undefined, infinite or negative value.
*/
int32_t DepthFromValue(const SketchObject* value, int32_t maps);

/*
** Changes an option of a rule: 0 the depth (clamped, then a rebuild), 1
** final-only (a redraw of the images), 2 the seed (0 draws a new one) and 3
** random placement (a rebuild when the rule has points on paths among its
** first images), 4 begins and 5 ends a batch, between which the rebuilds
** and redraws are collected and done once. A rebuild recomputes and redraws
** the rule's dependents; a redraw invalidates its children. Flags are
** stored as 0 or 1. False when nothing changed.
*/
bool SetIterationOption(SketchObject* rule, int32_t option, int32_t value);

/*
** The key commands on the selection: option 0 steps the depth of the rules
** behind the selected iterated images and tables of iterated values by
** value (never below 1; a depth taken from a value stays); option 2 ('!')
** gives each such rule with points on paths a new seed when random
** placement is on, else turns it on. Each rule changes once, however many of
** its objects are selected. True when anything changed.
*/
bool ChangeSelectedIterations(int32_t option, int32_t value);

/* Whether the rule has points on paths (construction 15) among its first images. */
bool RuleHasPathPoints(const SketchObject* rule);

/* Whether the object is an iterated image of a point under a rule of one map. */
bool IsIteratedPointImage(const SketchObject* object);

/*
** The type a parent of a rule (16 or 17) must have when the rule is used in
** a custom tool: 28 for the depth value, 4 for point pre-images and first
** images, 28 for value ones, 1 for the intermediate objects.
*/
int32_t IterationParentRole(const SketchObject* rule, int32_t parentIndex);

/*
** Calls visit for each run of images an iterated image draws and hits, in
** order: every stored image; with final-only on and one map the last one;
** with several maps the images of the deepest level, m at a time (an
** odometer of n - 1 digits in base m selects the runs in preorder). Runs
** never pass the buffer. Stops when visit answers false.
*/
using ImageRunVisitor = bool (*)(int32_t first, int32_t count, void* context);
void ForEachIteratedImageRun(const SketchObject* image, ImageRunVisitor visit, void* context);

// --- Making and removing iterations -----------------------------------------------

// The dependency walk of a set of objects.
enum IterationChainResult : int32_t {
  kChainFound = 0,
  kChainConflict = 1,  // one of the objects depends on another: *conflict
  kChainEmpty = 2,     // nothing depends on them
};

/*
** Stamps the objects and walks the page's construction order: every object
** with a stamped parent is stamped and chained through its scratch link, in
** construction order, *head the first. An object of the set reached this
** way is a conflict (it depends on another of them) and ends the walk.
*/
IterationChainResult FindIterationChain(SketchObject* const* objects, uint32_t count, SketchObject** head,
                                        SketchObject** conflict);

// What CreateIteration is asked for.
struct IterationSpec {
  HandleList mapping;        // the k pre-images, then the k first images of each map
  uint16_t preImages;        // k
  uint16_t maps;             // m
  SketchObject* depthValue;  // the depth's value (construction 17), or null
  int32_t depth;
  int32_t finalOnly;
  int32_t leavePoints;       // points get no iterated images
  int32_t makeTable;         // a table of the iterated values
  int32_t randomPlacement;
  bool preview;              // the dialog's preview: no undo step, flagged preview objects
};

// What the construction between the pre-images and the first images offers.
struct IterationOffer {
  bool pointImages;  // points that can have iterated images
  bool otherImages;  // other geometric objects that can
  bool tabulable;    // values that can be tabulated
};

/*
** Makes a rule and its iterated images (and, when asked and there are
** values to tabulate, one table of them) and builds them. The rule's
** parents are the depth value, the mapping and the objects that depend on
** the pre-images in construction order (not those whose construction is
** left out of iterations); outside a preview only those needed for the
** first images, the iterated objects and the tabulated values stay, and the
** creation is one undo step. The seed is two draws of the random numbers.
** Null when nothing would be made (the rule is not kept) or memory is
** short; *offer is filled either way.
*/
SketchObject* CreateIteration(const IterationSpec& spec, IterationOffer* offer);

/* Deletes the rule and everything that depends on it, without an undo step. */
void DeleteIteration(SketchObject* rule);

/* Fills the two kinds' table entries, the computes of constructions 16-18 and the rules' parent roles; idempotent. */
void InstallIterationKinds();
