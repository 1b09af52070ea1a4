/*
 * Stores a text's cached nodes, handles and numbers in one zero-filled block, with accessors that
 * check the cache and the index, so callers may pass a null cache or an index out of range.
 */
#include <cstring>

#include "core/base/engine_memory.h"
#include "text/drawing/caption_text.h"

TextCache* NewTextCache(int32_t count) {
  if (count < 1) return nullptr;
  const size_t size = sizeof(TextCache) + static_cast<size_t>(count) * sizeof(intptr_t);
  auto* cache = static_cast<TextCache*>(EngineAlloc(size, kAllocZeroFill));
  if (!cache) return nullptr;
  cache->count = count;
  // The items start right after the record, so the single EngineFree in FreeTextCache releases
  // both.
  cache->items = reinterpret_cast<intptr_t*>(cache + 1);
  return cache;
}

void FreeTextCache(TextCache* cache) { EngineFree(cache); }

intptr_t CacheItem(const TextCache* cache, int32_t i) {
  return cache && i >= 0 && i < cache->count ? cache->items[i] : 0;
}

MarkupNode* CacheNode(const TextCache* cache, int32_t i) {
  return reinterpret_cast<MarkupNode*>(CacheItem(cache, i));
}

void SetCacheItem(TextCache* cache, int32_t i, intptr_t value) {
  if (cache && i >= 0 && i < cache->count) cache->items[i] = value;
}

void ClearTextCache(TextCache* cache) {
  if (cache) std::memset(cache->items, 0, static_cast<size_t>(cache->count) * sizeof(intptr_t));
}
