// Link targets: link buttons, links in formatted text and help topics name
// their targets as text. Three schemes of the program's own stand for
// places on the disk: "sketchapp://" (the program's folder), "sketchdoc://"
// (the current document's folder) and "help://" (the help folder). A link
// text becomes the text the shell is asked to open.
//
// The rest of a link of the three schemes is a relative path inside its
// folder and nothing else: it is percent-decoded (backslashes count as
// separators), its dot segments are taken out, and a ".." that would leave
// the folder, an absolute rest, a drive letter or a NUL refuses the link;
// what is left is percent-encoded again behind the folder, so the result is
// a well-formed "file:" URL whatever the names hold.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

// Results of resolving.
inline constexpr ResultCode kResultLinkRefused = 403;       // a rest that leaves its folder (the "cannot be opened" code)
inline constexpr ResultCode kResultNoDocumentFolder = 406;  // a sketchdoc:// link of a document never saved
inline constexpr ResultCode kResultNoHelpFolder = 408;

// What a link text is (ClassifyLink).
enum LinkClass : int32_t {
  kLinkOther = 1,
  kLinkProgram = 2,   // "sketchapp://"
  kLinkDocument = 3,  // "sketchdoc://"
  kLinkHelp = 4,      // "help://"
};

/*
** The position just past the text's scheme (ASCII letters, ":", then up to
** two "/"), or null when it has none (no letter before the ":", or no ":").
*/
const char* SchemeRest(const char* text);

/* Whether the text up to rest is the scheme, letter by letter without regard to case, and exactly as long. */
bool SchemeIs(const char* text, const char* rest, const char* scheme);

/* The class of a link text; *rest points just past the scheme (at the text for kLinkOther). */
int32_t ClassifyLink(const char* text, const char** rest);

/* A new engine string of the three parts (each may be null) in *out; 100 when memory is short. */
ResultCode ConcatLink(char** out, const char* prefix, const char* folder, const char* rest);

/*
** The rest of a folder link made safe, a new engine string in *out: the
** path part (up to the first "#" or "?") decoded, normalised and encoded
** again, the fragment or query kept as it is. 403 (and null) for a rest
** that leaves its folder, is absolute, starts with a drive letter or holds
** a NUL; 100 when memory is short.
*/
ResultCode SafeLinkRest(const char* rest, char** out);

/*
** The text to open for a link, a new engine string (null on failure):
** "file:///" and the program folder or the document folder before the safe
** rest of the two folder schemes, the help folder's URL before the safe
** rest of a help link, anything else a copy. *result: 0, 100, 403 for a
** rest that leaves its folder, 406 without a document folder, 408 without
** a help folder. The folders are percent-encoded URL paths ending with "/",
** used as they are; the help folder comes from the window side
** (GetHelpFolderUrl).
*/
char* ResolveLinkTarget(const char* documentFolder, const char* programFolder, const char* text, ResultCode* result);
