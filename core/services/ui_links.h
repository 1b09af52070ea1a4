// Services of links and help that the engine calls: opening a link text and
// the help folder's URL. Wrappers of the services table
// (core/services/ui_services.h).
#pragma once

#include "core/base/result_code.h"

// "The URL cannot be opened."
inline constexpr ResultCode kResultLinkNotOpened = 403;

/*
** Opens a link text (resolved against the current document's and the
** program's folders): 0 when opened; 403 when it could not be, or when no
** platform is installed; the resolver's codes (100, 406, 408).
*/
ResultCode OpenLinkTarget(const char* target);

/* The help folder's URL ending with "/", a new engine string the caller frees; null when there is none. */
char* GetHelpFolderUrl();
