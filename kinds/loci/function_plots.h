// Services of function plots (construction 76): the label text, the default
// domain of a form, and resetting the domains of a function's plots when the
// function changes its form.
#pragma once

#include <cstddef>
#include <cstdint>

struct SketchObject;

/*
** The default domain of the plot for the form, which becomes its form:
** form 2 [0, 2 pi]; without a defined coordinate system or a known window
** (10, -10), sampled as [-10, 10]; form 0 the window's width in x units,
** form 1 its height in y units (top first), form 3 from 0 to the window's
** right (half its width when that is left of the origin), in x units.
*/
void DefaultPlotDomain(SketchObject* plot, int32_t form);

/*
** For every function plot among the function's children: 24 more bytes in
** *size and, with an undo writer (a cursor into an undo record), a range
** entry (type 11) holding the plot's default domain for the new form; the
** plot keeps its domain until the step is replayed. Returns the number of
** plots.
*/
int32_t ResetPlotDomains(SketchObject* function, uint32_t** undoWriter, int32_t newForm, uint32_t* size);

/*
** The plot's label without spaces: the dependent name, "=", the function's
** label and the argument in parentheses ("y=f(x)"). Forms 0 and 1 on a
** coordinate system of the page name the variables by its axes' labels
** (form 0: the argument the first axis, form 1 the second); otherwise
** "y", "x", "r" or "theta" and the calculator's variable of the form.
** Writes at most size - 1 bytes and a NUL; returns the length.
*/
size_t FunctionPlotLabelText(char* buffer, size_t size, const SketchObject* plot);
