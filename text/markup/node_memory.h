// Where the mark-up trees' memory comes from: every node record and every
// run's block of characters is a block of one sized pool (see
// core/base/engine_memory.h), so that a tree built at once, a paragraph as
// parsed or a table's cells as added, lies together in the order its walks
// read it instead of spread over the C heap among everything else. A block
// is freed into the pool whichever tree holds it by then.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of size bytes for a node or a run's characters (flags as for
// EngineAlloc); null when memory is short or the fault plan refuses.
void* NewNodeBlock(size_t size, uint32_t flags);
// Frees a block of NewNodeBlock, given the size it was allocated with.
void FreeNodeBlock(void* p, size_t size);
// Node blocks allocated and not freed.
int64_t LiveNodeBlocks();
