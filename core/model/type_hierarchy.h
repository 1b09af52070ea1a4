// The TypeHierarchy: the 75 object types, what each is for the user. Used to
// check selections against what a command or tool needs, and to name
// objects. Types 68-74 are unions (a requirement, never an object's type).
#pragma once

#include <cstddef>
#include <cstdint>

struct SketchObject;

inline constexpr int32_t kTypeCount = 75;
inline constexpr int32_t kFirstUnionType = 68;
inline constexpr int32_t kTypeUnknown = 76;  // what TypeFromStored gives for an unknown stored type
inline constexpr int32_t kStoredTypeCount = 85;

// Path type: the row of the path table an object of the type uses.
enum PathType : int32_t {
  kPathSegment = 0,
  kPathRay = 1,
  kPathLine = 2,
  kPathPolygon = 3,
  kPathCircle = 4,
  kPathLocus = 5,
  kPathArc = 6,
  kPathNone = 8,
};

// Given class: what a custom tool builds from two clicked points when a given
// of the type is matched by points.
enum GivenClass : int32_t {
  kGivenSegment = 0,
  kGivenRay = 1,
  kGivenLine = 2,
  kGivenCircle = 3,
  kGivenNothing = 5,
};

enum TypeFlag : int32_t {
  kTypeImageTakesParentType = 0x1,
};

struct TypeRow {
  int32_t stored;      // type number written in documents
  int32_t parent;      // for a union: the first alternative
  int32_t generic;     // counted and named as; for a union: the second alternative
  int32_t pathType;    // PathType
  int32_t givenClass;  // GivenClass
  int32_t flags;       // TypeFlag bits
};

/* The row of a type, or null for a number outside 0-74. */
const TypeRow* GetTypeRow(int32_t type);

bool TypeIsA(int32_t a, int32_t b);
int32_t CommonAncestorType(int32_t a, int32_t b);
int32_t TypeFromStored(int32_t stored);

/* The object's type, or the type its tool given stands for while a tool is applied. */
int32_t EffectiveObjectType(const SketchObject* object);

// Type names (string list 0: item 2t-2 the singular forms, 2t-1 the plural).
void InitTypeNames();
size_t TypeName(int32_t type, bool plural, int form, char* buffer, size_t size);
