// Deleting objects from the current page.
#pragma once

struct SketchObject;

/*
** Deletes the object: releases its label, unlinks it from its parents, takes
** it out of the construction order (or, when not unlinking from the order,
** only stops its motion and detaches it as an action button), empties its
** marks, frees its kind data, its lists when asked, and the record with its
** handle.
**
** The object must not be selected and its dependents must be gone. Debug
** builds assert both; otherwise a selected object is deselected first, and
** an object that still has children is refused (false, nothing changed), so
** no child is left pointing at a freed parent.
*/
bool DeleteObject(SketchObject* object, bool unlinkFromOrder, bool freeLists);

/*
** Frees an object of a page being disposed of, with all of that page's
** objects: its label, its motion and button state, its kind data and the
** record with its handle. Selection, marks, parent links and lists are not
** looked at; they go with the page.
*/
void DeleteObjectInTeardown(SketchObject* object);

/*
** Frees an object already taken off the page (out of the order, its
** parents and its ring) for good: the marks are told, its lists, kind data
** and record with its handle are freed.
*/
void FreeDetachedObject(SketchObject* object);
