// Construction mappings: re-creating the objects of a stored construction
// (a page holding copies of objects in script order, givens first) in the
// current page one by one, each stored parent mapped to the object made or
// matched for it. Copying, pasting, defining a custom tool, applying one
// and constructing with the built-in tools all go through a mapping.
//
// The stored construction's object array, givens map and counts are fields
// of its page (Sketch::toolObjects, givensMap, givenCount,
// toolObjectCount); each stored object knows its index in the array
// (SketchObject::scriptIndex). The stored objects' lists live in their
// page's pool, so a mapping reads them with that page current and makes the
// new objects with the target page current. The target page's creation
// context tells why objects are made (3 defining a tool, 4 copying, 5
// applying a tool, 6 pasting); geometry is copied when copying and pasting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/result_code.h"

struct Sketch;
struct SketchObject;

// "This step cannot be constructed, because the objects on which it depends are not distinct."
inline constexpr ResultCode kResultNotDistinct = 202;
// A run's completion (every step fixed): not a failure, never merged as one.
inline constexpr ResultCode kResultConstructionComplete = 203;

// Flags of a map entry: the creation status bits of the object it holds.
enum MapEntryFlag : uint16_t {
  kMapExisting = 0x1,  // an existing object was reused or matched, not created
  kMapShown = 0x2,     // it was hidden and is shown for this construction
  kMapReversed = 0x4,  // reused with reversed orientation
};

// Chain links of map entries (the construction run's fixing order).
inline constexpr int16_t kChainEnd = -1;
inline constexpr int16_t kChainUnordered = -2;

struct MapEntry {
  SketchObject* object;
  uint16_t flags;  // MapEntryFlag
  int16_t next;    // the next entry in fixing order, kChainEnd or kChainUnordered
  bool given;      // the entry of a given (wherever the givens stand in the object array)
};

struct ConstructionMapping {
  Sketch* source;        // the stored construction; null for a mapping without one
  int32_t givenCount;
  int32_t objectCount;   // givens included
  int32_t mapSize;       // objects, then the extra slots
  MapEntry* map;         // by script index
  bool keepsCreated;     // objects made afresh are listed for their derivatives
  SketchObject** created;
  int32_t createdCount;
  int32_t createdCapacity;
};

inline constexpr int32_t kMaxMappedObjects = 32767;  // script indexes and chain links are 16-bit

/*
** Sizes and allocates the map for the source (zero-filled, every link
** unordered): its objects, and with extra two slots more for every given
** whose type is drawn from points (drawing classes 0 to 3) for the points
** made while constructing such a given with the mouse. The givens' entries
** are those the givens map names. False when memory is short or the source
** is not a stored construction.
*/
bool BeginMapping(ConstructionMapping* mapping, Sketch* source, bool extra, bool keepCreated);

/* A map without a source: givens (the first entries), objects and extra slots (the built-in tools). */
bool BeginDirectMapping(ConstructionMapping* mapping, int32_t givenCount, int32_t objectCount, int32_t extraSlots);

/*
** Ends the mapping: the derivatives of the objects listed as made afresh
** are rebuilt when asked; frees the lists and the map and clears the record.
*/
void EndMapping(ConstructionMapping* mapping, bool rebuildDerivatives);

/*
** Creates the stored object in the current page, without undo, on the
** mapped objects of its stored parents (constructions 11 and 12 exchanged
** when the first parent was reused reversed), and enters it in the map:
** 0 and *out; 202 when the parents are not distinct or one is not mapped,
** 100 when memory is short, 35 for an object that is not part of the
** construction. Its item list, kind data, label, selectable flag and, when
** the page is copied or pasted, its style, defined flag and geometry come
** from the stored object; a label template ("=" first) is filled in when a
** tool is applied.
*/
ResultCode InstantiateStoredObject(ConstructionMapping* mapping, SketchObject* stored, SketchObject** out);

/*
** The placeholder of the given of that script index: with copy the stored
** given as a free object with its geometry; otherwise an undefined free
** point (a calculation for a value given) that takes the given's label
** when the user gave it one. Entered in the map.
*/
ResultCode CreateGivenPlaceholder(ConstructionMapping* mapping, int32_t index, SketchObject** out, bool copy);

/* Whether the map entry of that script index is a given's. */
inline bool IsGivenEntry(const ConstructionMapping* mapping, int32_t index) {
  return index >= 0 && index < mapping->objectCount && mapping->map[index].given;
}

/* Removes an object from the mapping's list of objects made afresh. */
void ForgetCreatedObject(ConstructionMapping* mapping, SketchObject* object);

/*
** A label template: each decimal number n between braces becomes the label
** of the n-th given (n up to the given count, in givens-map order) or of the
** object of script index n - 1 ("?" when there is none, n is out of range
** or overflows). The result is cut at 255 bytes while it is built, on a
** character boundary, and terminated; returns its length.
*/
using TemplateLabelFn = std::string_view (*)(int32_t n, const void* data);
size_t ExpandLabelTemplate(std::string_view text, TemplateLabelFn label, const void* data, char* out, size_t size);
