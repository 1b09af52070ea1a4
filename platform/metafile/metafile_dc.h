// Picture recorders: back ends of DeviceContext that turn every call into
// the record of an enhanced metafile (EmfDc) or of a Windows metafile
// (WmfDc), one call to one record (or the few a call needs), so a picture
// holds exactly what the renderers drew. State, text measurement and
// mapping are kept by a measuring context beside the recorder (GDI
// measures a metafile's text on the desktop's context the same way).
//
// Drawing objects are process-wide; a recorder writes an object's creation
// record the first time it is selected, and its deletion when the object is
// deleted (or, when it is deleted while selected, once something replaces
// it). Enhanced metafiles select stock objects by their stock numbers; a
// Windows metafile has none, so stock pens, brushes and fonts are written as
// created objects. Object indexes come from the lowest free slot.
//
// Texts: UTF-16 with the advance of each character in an enhanced
// metafile; Windows-1252 with character set 0 in a Windows metafile when the
// text fits, else code page 936 with character set 134 ("?" for a character
// in neither).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/device_context.h"

// The reference device of both kinds: a fixed 96-dpi screen whose size in
// millimetres is exact, so its pixels are square.
inline constexpr int32_t kReferenceDpi = 96;
inline constexpr DcSize kReferencePixels = {1920, 1440};
inline constexpr DcSize kReferenceMillimetres = {508, 381};

struct MetafileRecorder : DeviceContext {
  /*
  ** Ends the picture (the end record, the header's counts and bounds) and
  ** gives its bytes. False when a record could not be made (memory); the
  ** recorder draws nothing more afterwards.
  */
  virtual bool Finish(std::vector<uint8_t>* bytes) = 0;
  /* Records written so far, the end record not counted. */
  virtual int32_t RecordCount() const = 0;
};

struct EmfHeaderInfo {
  DcRect frame;             // in 0.01 mm
  const char* description;  // UTF-8; written as UTF-16 ending in two NULs
};

/* An enhanced metafile recorder on the reference device; null when memory is short. */
std::unique_ptr<MetafileRecorder> CreateEmfDc(const EmfHeaderInfo& info);

/*
** A Windows metafile recorder (the records and the 18-byte header; the
** placeable header is the caller's); null when memory is short.
*/
std::unique_ptr<MetafileRecorder> CreateWmfDc();

// Failure plan for tests: the next count records cannot be made (-1 every one).
void SetMetafileRecordFaults(int32_t count);
