// Copying and pasting constructions: the selection copied with what it is
// built on into a stored construction, and a stored construction re-created
// in a page, offset so that repeated pastes do not land on each other.
#pragma once

#include <cstdint>

#include "core/base/geometry_types.h"
#include "core/base/result_code.h"

struct Sketch;

inline constexpr int32_t kPasteStep = 20;          // pixels between repeated pastes
inline constexpr int32_t kPasteScrollReach = 100;  // a scroll this far starts the pastes again

/*
** The selection of the current page as a stored construction for the
** clipboard: the selection extended by its undefined ancestors (a cut: by
** every ancestor, selected too), classified into givens (the free objects,
** points and pictures it is built on) and constructed objects; the objects
** not selected are stored hidden. *extent receives the selection's extent.
** Remembers the copy for the placement of pastes. 0 or the code.
*/
ResultCode CopySelectionToConstruction(bool cut, Sketch** stored, Rect16* extent);

/*
** Re-creates the stored construction in the current page as one undo step
** ("Paste"): every given a free object, the rest on them, moved by the
** paste offset; the shown and defined copies become the selection. The
** offset: on the page copied from, 20 pixels further right and down each
** time; elsewhere, or after a scroll of 100 pixels or more, centred in the
** visible rectangle and then 20 pixels further each time. The first error
** stops the paste; what was made stays and is recorded.
*/
ResultCode PasteConstruction(Sketch* stored, const Rect16& extent);

/*
** The selection copied for the clipboard: the stored construction written
** as a clip stream into a new engine block (*block, *size bytes; the caller
** frees it), and the extent of the selection, the header of the clipboard's
** script block. 0 or the code; no block on failure.
*/
ResultCode CopySelection(bool cut, void** block, int32_t* size, Rect16* extent);

/*
** Pastes a copied construction from the clipboard: the block (size bytes,
** taken over and freed) is read as a clip stream, untrusted, and pasted at
** the extent the copy gave. The reader's code when the block cannot be
** read, else the paste's.
*/
ResultCode PasteClipboardBlock(void* block, int32_t size, const Rect16& extent);
