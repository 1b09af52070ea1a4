// What the targets that read whole pages need first: every layer of the
// engine installed, and the process-wide tables that are made once (object
// handles, stream slots) made before anything is counted.
#pragma once

#include "core/model/object_handle.h"
#include "core/model/sketch_object.h"
#include "core/storage/record_stream.h"
#include "interact/install_interact.h"
#include "kinds/install_kinds.h"
#include "text/install_text.h"

/* Installs the layers and makes the tables; false when the stream table cannot be made. */
inline bool InstallEngineForFuzzing() {
  InstallConstructionKinds();
  InstallTextEngine();
  InstallInteraction();
  SketchObject dummy{};
  RegisterObjectHandle(&dummy);
  ReleaseObjectHandle(dummy.handle);
  StreamHandle stream = 0;
  if (!StreamTableCreate() || StreamOpenMemory(0, &stream) != kResultOk) return false;
  StreamDiscard(stream);
  return true;
}
