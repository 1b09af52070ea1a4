// The previous-version reader's payload of measurements and calculations
// (kind 7 of the old records; calculations become kind 11). Registered in
// the reader's payload table (core/document/previous/old_payloads.h).
#pragma once

/* Fills the payload table's entry of kind 7; idempotent. */
void InstallOldValuePayload();
