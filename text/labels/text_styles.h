// Changing the text style of objects: the set fields of a change copied
// over an object's style, its size stepped through the sizes the text
// commands offer, its text laid out again; for the selection, the defaults
// of new objects' text following unless they are to be kept. And the common
// text-metrics refresh of the geometric kinds, whose only text is a label.
#pragma once

#include <cstdint>
#include <span>

struct SketchObject;
struct TextStyle;

// The sizes the size steps move through.
inline constexpr int16_t kTextSizeSteps[] = {8, 9, 10, 12, 14, 18, 24, 36, 48, 64, 72, 128};
std::span<const int16_t> TextSizeSteps();

/*
** The size a step gives: up (step > 0) to the smallest step above sizes
** from 8 to below 128, a size below 8 to 8; down (step < 0) to the largest
** step below sizes above 8 up to 128, a size above 128 to 128; any other
** size (and step 0) stays.
*/
int16_t StepTextSize(int16_t size, int32_t step);

/*
** Applies the change to the object: its appearance style takes the change's
** set fields and the size step; captions and value objects (text categories
** 1 and 2) pass the size to their own style, take the style's colour and
** get the change over their text (every character of a caption's); the
** text is laid out again (a label placed again) and the object redrawn.
*/
void ApplyTextStyleToObject(SketchObject* object, const TextStyle& change, int32_t step);

/*
** Applies the change to every selected object that takes text styles (one
** whose label follows its geometry only while its label is shown). Unless
** keepDefaults is set, the defaults of their text categories take the
** change and, after a size step that left every changed object at one
** size, that size. Marks command-state group 14 stale.
*/
void ApplyTextStyleToSelection(const TextStyle& change, int32_t step, bool keepDefaults);

/* The text-metrics refresh of the kinds whose text is their label: lays it out again, without redrawing. */
void RefreshTextMetricsCommon(SketchObject* object);

/*
** Fills the shared entries of the kind table where a kind has none of its
** own: RefreshTextMetricsCommon for the kinds whose text is their label,
** the frame's stream and map (StreamFrameRect, MapFrameRect) for the
** screen-placed kinds (captions, values, buttons, pictures, tables).
*/
void InstallSharedKindMethods();
