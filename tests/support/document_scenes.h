// Documents for the document tests, the benchmarks, the committed fixtures
// and the document fuzz corpus: pages holding every construction the kinds
// build (with labels, styles, line styles, colours, hidden and traced
// objects, a selection and the marked coordinate system), and large pages.
// The construction kinds and the layer hooks must be installed.
#pragma once

#include <cstdint>
#include <initializer_list>

struct Sketch;
struct SketchDocument;
struct SketchObject;

/* On the current page: an object of the construction on the parents with the value block's doubles, recomputed. */
SketchObject* BuildObject(int32_t code, std::initializer_list<SketchObject*> parents,
                          std::initializer_list<double> values = {}, void* creationArgument = nullptr);

/* On the current page: one of every construction the kinds build, in several looks. */
void BuildEveryConstruction();

/* On the current page: `objects` objects, free points joined by segments in a chain, each segment's midpoint. */
void BuildLargePage(int32_t objects);

/*
** A new document (owner null) of the given pages: 1 every construction, 2
** every construction and a second, named page with a few points, 3 the
** second page's objects only, 4 a page of values (a segment's measured
** length with a precision and a typed name, and a parameter); the page ids
** are the same every time. Null
** when it cannot be made.
*/
SketchDocument* MakeSceneDocument(int32_t scene);
