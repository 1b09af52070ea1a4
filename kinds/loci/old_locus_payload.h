// The previous-version reader's payload of loci (kinds/loci/loci.h),
// registered in its payload table (core/document/previous/old_payloads.h).
//
//   6 bytes {3 x u16}: at 2 the sample count; the byte at 5 set when the
//   samples are joined (the points-only flag is its inverse)
//
// The old locus names its path, its driver and its traced object as its
// first, second and last parents (at least three, else 35); the locus's
// parents are built from them as the Construct Locus command builds them.
#pragma once

/* Fills the payload table's entry of kind 6; idempotent. */
void InstallOldLocusPayload();
