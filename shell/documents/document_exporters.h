// The writers of the formats a document is exported to: the web page that
// runs the sketch in the applet, and the enhanced and placeable metafile
// pictures of the current page. The program installs the writers it has;
// saving in a format whose writer is missing fails with code 101 and
// writes nothing.
#pragma once

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"
#include "core/storage/record_stream.h"

struct SketchDocument;

struct DocumentExporters {
  /*
  ** Writes the document's web page into the stream, naming the page's own
  ** file; 13 when everything was exported, 14 when some objects could not
  ** be (they are then selected), or a failure.
  */
  ResultCode (*exportAppletPage)(StreamHandle stream, SketchDocument* document, const char* fileName);
  /* Writes the current page's rectangle (sketch units) as a placeable metafile file at path. */
  ResultCode (*writePlaceableMetafile)(const Rect16* rect, const char* path);
  /* Writes the current page's rectangle as an enhanced metafile file at path; false on failure. */
  bool (*writeEnhancedMetafile)(const Rect16* rect, const char* path);
};

/* Installs the writers (a copy is kept); InstallDocumentExporters({}) removes them. */
void InstallDocumentExporters(const DocumentExporters& exporters);
const DocumentExporters& InstalledDocumentExporters();

/* Installs the engine's web page writer (ExportAppletPage), keeping the other writers. */
void InstallWebPageExporter();
