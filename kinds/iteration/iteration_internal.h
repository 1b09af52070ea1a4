// What the files of the iteration room share: the computes the installer
// registers and the helpers of rules the build and the images both use.
#pragma once

#include <cstdint>

struct IterateCommandState;
struct SketchObject;

/* The index of a rule's first pre-image among its parents: 1 after a depth value (construction 17), else 0. */
uint32_t FirstPreImageIndex(const SketchObject* rule);

/*
** Whether the rule's parents hold what the counts claim: the depth value,
** k pre-images and m x k first images, each a point or a value as its
** pre-image is.
*/
bool RuleParentsHold(const SketchObject* rule, uint32_t k, uint32_t m);

/*
** Sizes the buffers of the rule's iterated images to count images and
** prepares its tables of iterated values for count + 1 steps (while fewer
** than two samplings are nested); false when one of them could not be had.
*/
bool ResizeIterationBuffers(SketchObject* rule, int32_t count);

// The computes of constructions 16, 17 and 18.
int BuildIteratedImages(SketchObject* rule, SketchObject* const* parents);
int ComputeDepthRule(SketchObject* rule, SketchObject* const* parents);
int FinishIteratedImage(SketchObject* image, SketchObject* const* parents);

/* Fills the iterated image kind's table entries. */
void InstallIteratedImageKind();

// --- The Iterate command's state, for its grid -------------------------------------

/* The command state of the dialog's field records (field 0), or null. */
IterateCommandState* StateOf(void* fields);

/* Pre-image `row` (0-based), and the image map `map` (1-based) assigns it; null for none. */
SketchObject* PreImageOf(const IterateCommandState& s, int32_t row);
SketchObject* MapImageOf(const IterateCommandState& s, int32_t map, int32_t row);

/* Selects the current row's pre-image alone. */
void SelectCurrentPreImage(const IterateCommandState& s);

/* Marks the grid cell of a map's row, or every cell, to be measured again. */
void InvalidateMappingCell(IterateCommandState* s, int32_t map, int32_t row);
void InvalidateMappingCells(IterateCommandState* s);
