#include "text/markup/node_memory.h"

#include "core/base/engine_memory.h"

namespace {

// The pool of every tree's nodes and characters; made by its first block and
// kept for the life of the program.
SizedPool* g_nodePool = nullptr;

}  // namespace

void* NewNodeBlock(size_t size, uint32_t flags) { return SizedPoolAlloc(&g_nodePool, size, flags); }

void FreeNodeBlock(void* p, size_t size) { SizedPoolFree(g_nodePool, p, size); }

int64_t LiveNodeBlocks() { return SizedPoolLiveBlocks(g_nodePool); }
