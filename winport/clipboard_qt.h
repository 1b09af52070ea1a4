// The clipboard of the window side: what the engine copies (a construction
// as its script block, plain and formatted texts) goes on the system
// clipboard in formats of the program's own, which other windows of the
// program, and other copies of it, read back. The construction's block is
// the 32-bit header length (8), the header (the copy's extent, four
// little-endian 16-bit values) and the clip stream; it is read back as
// untrusted data, every length checked.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"

struct ClipboardContents;
struct ClipboardFlags;

namespace winport {

// The program's own formats, standing for the registered "DVL400ScriptFormat" and "DVL400MfsFormat".
inline constexpr char kScriptMimeType[] = "application/x-dravelin-script";
inline constexpr char kMarkupMimeType[] = "application/x-dravelin-markup";

bool CopyToClipboard(const ClipboardContents* contents);
bool PutClipboardText(const char* plain, int32_t plainLength, const char* formatted, int32_t formattedLength);
void* PasteScriptFromClipboard(int32_t* size, Rect16* extent);
char* GetClipboardText(int32_t formatted, int32_t* length);

/* What the clipboard holds now. */
ClipboardFlags ReadClipboardFlags();

/* Tells the engine what the clipboard holds (its paste entry follows). */
void UpdatePasteAvailability();

}  // namespace winport
