// The text part that begins the kind data of captions, measurements and
// calculations: the text cache (the nodes a text keeps so that new values
// replace only numbers, and the references of merged text), whether the
// object is rebuilding its own text (then its values are not refreshed),
// and the text's base style. The text tree itself is the object header's
// textTree, owned by the object.
#pragma once

#include <cstdint>

#include "core/base/text_style.h"

struct MarkupNode;

// The text cache: a fixed number of items, each a node of the text, an
// object handle or a small number, as the construction's text uses them.
// One engine block; items start null. (The items hold pointers, so they are
// pointer-sized rather than the 32-bit words of a page's lists.)
struct TextCache {
  int32_t count;
  intptr_t* items;  // count items, in the same block after the record
};

/* A cache of count items, all null; null when memory is short or count is below 1. */
TextCache* NewTextCache(int32_t count);
void FreeTextCache(TextCache* cache);

/* Item i as a node or a number; null (0) outside the cache. */
MarkupNode* CacheNode(const TextCache* cache, int32_t i);
intptr_t CacheItem(const TextCache* cache, int32_t i);
/* Sets item i (ignored outside the cache). */
void SetCacheItem(TextCache* cache, int32_t i, intptr_t value);
inline void SetCacheNode(TextCache* cache, int32_t i, MarkupNode* node) {
  SetCacheItem(cache, i, reinterpret_cast<intptr_t>(node));
}
/* Sets every item to null. */
void ClearTextCache(TextCache* cache);

struct CaptionText {
  TextCache* cache;         // the text cache; null when the construction keeps none
  int32_t valuesSuspended;  // 1 while the object rebuilds its own text
  TextStyle style;          // base style of the text
};
