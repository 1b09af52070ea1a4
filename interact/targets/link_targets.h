// Link targets: link buttons, links in formatted text and help topics name
// their targets as text. Three schemes of the program's own stand for
// places on the disk: "sketchapp://" (the program's folder), "sketchdoc://"
// (the current document's folder) and "help://" (the help folder). A link
// text becomes the text the shell is asked to open.
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

// Results of resolving.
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
** The position just past the text's scheme (letters, ":", then up to two
** "/"), or null when it has none (no letter before the ":", or no ":").
*/
const char* SchemeRest(const char* text);

/* Whether the text up to rest is the scheme, letter by letter without regard to case, and exactly as long. */
bool SchemeIs(const char* text, const char* rest, const char* scheme);

/* The class of a link text; *rest points just past the scheme (at the text for kLinkOther). */
int32_t ClassifyLink(const char* text, const char** rest);

/* A new engine string of the three parts (each may be null) in *out; 100 when memory is short. */
ResultCode ConcatLink(char** out, const char* prefix, const char* folder, const char* rest);

/*
** The text to open for a link, a new engine string (null on failure):
** "file:///" and the program folder or the document folder before the rest
** of the two folder schemes, the help folder's URL before the rest of a
** help link, anything else a copy. *result: 0, 100, 406 without a document
** folder, 408 without a help folder. The folders are URL paths ending with
** "/"; the help folder comes from the window side (GetHelpFolderUrl).
*/
char* ResolveLinkTarget(const char* documentFolder, const char* programFolder, const char* text, ResultCode* result);
