// The selection: what the user has picked, a singly linked list through the
// objects' selection links from the page's selection head (most recently
// selected) to the oldest, whose link is null. An object that is not selected
// has NotLinked() as its link. The page also keeps, per drawing category, the
// object selected last, and a counter raised on every change.
#pragma once

#include <cstdint>

#include "core/base/list_pool.h"

struct SketchObject;

/*
** Selects the object (no effect when it is selected already): pushes it on
** the selection, marks command-state groups 1, 7, 8 and 14 stale on the
** front page, invalidates its area, raises the selection counter and records
** it as its category's last selected object. Returns its category.
*/
int32_t SelectObject(SketchObject* object);

/* Unselects a selected object (an unselected one is left alone). */
void DeselectObject(SketchObject* object);

/* Empties the selection (the counter is raised once); nothing when it is empty. */
void DeselectAll();

/* Number of selected objects. */
uint32_t SelectionCount();

/*
** A new list of the selected objects, oldest first, with room for spare
** more; count + spare of 0 makes no list (handle 0) and answers true.
** False when out of memory (nothing else changes).
*/
bool SnapshotSelection(uint32_t* count, HandleList* list, uint32_t spare);

/* The same for a scratch chain: the list holds the chain in reverse order (the head last). */
bool SnapshotChainReversed(SketchObject* head, uint32_t* count, HandleList* list, uint32_t spare);

/* Links the selected objects through their scratch links, most recent first; returns the first or null. */
SketchObject* ChainSelection();

/* Links a list's objects through their scratch links in list order; returns the first or null. */
SketchObject* ChainList(HandleList list);

/*
** Selects every shown, defined, selectable and unselected object of the
** current page whose type is the type or lies below it (1 every object),
** except the objects of kinds that draw no selection (ring 0, the iteration
** rules); for lines (12) axes are left out. Returns how many it selected.
*/
uint32_t SelectAllOfType(int32_t type);
