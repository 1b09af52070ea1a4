/*
 * Holds the one process-wide table of engine entries, empty until installed.
 */
#include "winport/engine_entries.h"

namespace {

EngineEntries g_entries = {};

}  // namespace

void InstallEngineEntries(const EngineEntries& entries) { g_entries = entries; }
EngineEntries& InstalledEngineEntries() { return g_entries; }
