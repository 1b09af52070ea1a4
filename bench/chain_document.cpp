// Writes the hidden chain (bench/dependent_chain.h) as a document file, for
// measuring a drag in the running program: a new document of one page, the
// chain of the given links built on it, saved through the document writer.
//
//   dravelin_chain_document LINKS PATH
//
// 2 links give the 7-object document, 5 000 the 10 003-object one, 25 000
// the 50 003-object one. The dragged point P is the free point at
// (400, 400).
#include <cstdio>
#include <cstdlib>

#include "bench/dependent_chain.h"
#include "core/document/document_save.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/prefs/prefs.h"
#include "core/storage/record_stream.h"
#include "kinds/install_kinds.h"
#include "tests/support/engine_layers.h"

/*
** Builds the chain of argv[1] links on a new document and saves it to
** argv[2]. Answers 0, 1 when the document could not be made or written,
** 2 for a wrong command line.
*/
int main(int argc, char** argv) {
  char* end = nullptr;
  long links = argc == 3 ? std::strtol(argv[1], &end, 10) : -1;
  if (argc != 3 || *end != '\0' || links < 0 || links > 1000000) {
    std::fprintf(stderr, "usage: dravelin_chain_document LINKS PATH\n");
    return 2;
  }
  InstallEngineLayerHooks();
  InstallConstructionKinds();
  SetPrefsDefaults(&g_prefs);
  if (!StreamTableCreate()) return 1;
  SketchDocument* document = nullptr;
  Sketch* page = nullptr;
  if (NewSketchDocument(&document, nullptr) != kResultOk || AddPage(document, &page, kDocumentPages) != kResultOk) {
    return 1;
  }
  {
    ScopedCurrentPage current(page);
    BuildHiddenChain(static_cast<int>(links));
  }
  ResultCode written = SaveDocumentFile(document, argv[2], false);
  FreeSketchDocument(document);
  StreamTableFree();
  if (IsFatalError(written)) {
    std::fprintf(stderr, "not written: %d\n", written);
    return 1;
  }
  return 0;
}
