/*
 * Keeps the observers in a linked list and offers each redraw to them. Every pass takes a fresh
 * number from g_pass, and a record stamped with it counts as seen, so the search can restart from
 * the head after each callback.
 */
#include "core/model/update_observers.h"

#include "core/model/sketch.h"

namespace {
UpdateObserver* g_observers = nullptr;
uint32_t g_pass = 0;
}  // namespace

void AddUpdateObserver(UpdateObserver* record, UpdateObserverFn callback, Sketch* page) {
  RemoveUpdateObserver(record);  // never linked twice
  record->callback = callback;
  record->page = page;
  // Counts as already seen in the current pass, so an observer added from inside a callback waits
  // for the next redraw.
  record->notifiedPass = g_pass;
  record->next = g_observers;
  g_observers = record;
}

void RemoveUpdateObserver(UpdateObserver* record) {
  for (UpdateObserver** p = &g_observers; *p; p = &(*p)->next) {
    if (*p == record) {
      *p = record->next;
      record->next = nullptr;
      return;
    }
  }
}

int32_t NotifyUpdateObservers(const Rect16* rect, DrawPort* port) {
  uint32_t pass = ++g_pass;
  int32_t called = 0;
  for (;;) {
    // The oldest observer not yet seen in this pass (the list is short).
    UpdateObserver* oldest = nullptr;
    for (UpdateObserver* o = g_observers; o; o = o->next) {
      if (o->notifiedPass != pass) oldest = o;
    }
    if (!oldest) break;
    // Stamped before the call, because the callback may unlink the record.
    oldest->notifiedPass = pass;
    if ((!oldest->page || oldest->page == CurrentPage()) && oldest->callback) {
      oldest->callback(oldest, rect, port);
      ++called;
    }
  }
  return called;
}
