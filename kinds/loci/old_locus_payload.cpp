/*
 * Converts an old locus record in stages that share one allocated state. Reading decodes the
 * sample count and the points-only flag into that state, finishing replaces the old parent list
 * with one built by MakeLocusParents, and the made step copies the state into the new locus. The
 * release step frees the state.
 */
#include "kinds/loci/old_locus_payload.h"

#include <cstdint>

#include "core/base/engine_memory.h"
#include "core/document/previous/old_payloads.h"
#include "kinds/loci/loci.h"
#include "kinds/loci/locus_check.h"

namespace {

constexpr uint32_t kLocusBytes = 6;
// Three two-byte fields to swap, then the end marker.
constexpr SwapStep kLocusSwap[] = {{3, 2}, {0, 0}};
constexpr uint32_t kLeastOldParents = 3;

struct LocusState {
  int32_t sampleCount;
  int32_t pointsOnly;
};

ResultCode ReadLocusPayload(OldObjectRead* read) {
  uint8_t p[kLocusBytes];
  ResultCode r = ReadOldFields(read, p, sizeof p, kLocusSwap);
  if (r != kResultOk) return r;
  auto* state = static_cast<LocusState*>(EngineAlloc(sizeof(LocusState), 0));
  if (!state) return kResultOutOfMemory;
  *state = {LoadOldU16(p + 2), p[5] == 0 ? 1 : 0};
  read->state = state;
  return kResultOk;
}

/*
** The parents in the old locus order (the last parent put in front again,
** parent order 5): [traced, path, driver, ..., traced]. The new list is the
** traced object, the path and the chain from the driver to it.
*/
ResultCode FinishLocusPayload(OldObjectRead* read) {
  const uint32_t count = ListCount(read->parents);
  // The traced object appears both first and last, so three old parents give a list of at least
  // four.
  if (count < kLeastOldParents + 1) return kResultDamaged;
  SketchObject* traced = ObjectAt(read->parents, 0);
  SketchObject* path = ObjectAt(read->parents, 1);
  SketchObject* driver = ObjectAt(read->parents, 2);
  HandleList parents = 0;
  // On failure the old list is still in place and unchanged.
  if (!MakeLocusParents(traced, driver, path, &parents)) return kResultUnknownObjects;
  // Freed only now, because the three objects were looked up in it.
  ListFree(&read->parents);
  read->parents = parents;
  return kResultOk;
}

void MadeLocus(OldObjectRead* read, SketchObject* locus) {
  const auto* state = static_cast<const LocusState*>(read->state);
  LocusKindData* l = LocusData(locus);
  if (!state || !l) return;
  l->pointsOnly = state->pointsOnly;
  // A stored count of 0 leaves the locus's own sample count alone.
  if (state->sampleCount > 0) SetLocusSampleCount(locus, state->sampleCount);
}

void ReleaseLocusPayload(OldObjectRead* read) {
  EngineFree(read->state);
  // Cleared so that no dangling pointer to the freed state remains.
  read->state = nullptr;
}

}  // namespace

void InstallOldLocusPayload() {
  MutableOldFormatServices()->payloads[kKindLocus] = {ReadLocusPayload, FinishLocusPayload, MadeLocus,
                                                      ReleaseLocusPayload};
}
