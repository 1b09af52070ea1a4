// Update observers: caller-owned records whose callbacks run after every
// screen redraw of a page (the pointer handling, the mark animation and the
// caption editor draw over the page this way). One global list, most
// recently added first.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"

struct DrawPort;
struct Sketch;
struct UpdateObserver;

using UpdateObserverFn = void (*)(UpdateObserver* record, const Rect16* rect, DrawPort* port);

struct UpdateObserver {
  UpdateObserverFn callback;
  UpdateObserver* next;
  Sketch* page;             // null: every page
  uint32_t notifiedPass;    // kept by NotifyUpdateObservers
};

/* Pushes the record on the list with its callback and page (null for every page). */
void AddUpdateObserver(UpdateObserver* record, UpdateObserverFn callback, Sketch* page);

/* Unlinks the record; one not in the list is left alone. */
void RemoveUpdateObserver(UpdateObserver* record);

/*
** Calls, from the oldest registered to the newest, every observer whose page
** is null or the current page, with the redrawn rectangle and the port. The
** list is read again after each call, so an observer may remove itself (or
** another). Returns the number of observers called.
*/
int32_t NotifyUpdateObservers(const Rect16* rect, DrawPort* port);
