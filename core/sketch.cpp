#include "core/sketch.h"

Sketch* g_currentPage = nullptr;

Sketch* SetCurrentPage(Sketch* page) {
  Sketch* previous = g_currentPage;
  // The current pool may have moved while the page was current: write it back
  // first, so that making the same page current again keeps the moved pool.
  if (previous) previous->listPool = CurrentListPool();
  SetCurrentListPool(page ? page->listPool : nullptr);
  g_currentPage = page;
  return previous;
}
