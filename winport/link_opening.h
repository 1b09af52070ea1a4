// Opening links and help topics on the window side: a link text resolved
// (interact/targets/link_targets.h) and handed to the desktop, the help folder found
// beside the program (through shortcuts, or chosen once by the user), and
// the URL forms of the program's and the documents' folders.
//
// Opening is guarded: a "file:" link is parsed and its path normalised; a
// link of the program's own schemes never climbs out of its folder (the
// engine's resolver refuses such a rest, and the file must still lie in the
// folder once symbolic links are resolved); only a regular file without an
// execute bit that is no desktop entry goes to the desktop, and documents
// of the program's own open in the program; http(s) and mail links open,
// any other scheme only after the user agreed. Links open only from the
// user's own actions (a button pressed, a help command), never from the
// idle work.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/result_code.h"

struct SketchDocument;

namespace winport {

inline constexpr ResultCode kResultLinkFailed = 403;
inline constexpr size_t kHelpTopicBytes = 2056;

// Where a URL goes: the desktop's handler (QDesktopServices), replaced in tests.
using UrlOpener = bool (*)(const std::string& url);
UrlOpener SetUrlOpener(UrlOpener opener);

/*
** Opens a resolved URL: "ms-its:" (the help viewer of another system) 403;
** a file URL normalised and its symbolic links resolved: 403 unless it is
** a regular file without an execute bit and no desktop entry; a document of
** the program's own ("*.dvl", "*.dv4") opened in the program, any other
** file handed to the desktop; http, https and mailto opened; anything else
** opened only when the user agrees. 403 when nothing was opened.
*/
ResultCode OpenUrl(std::string url);

/*
** Resolves the link text against the current document's folder and the
** program's and opens it: 0, 403, or the resolver's code (100, 406, 408).
** A link of the program's own schemes whose file, symbolic links resolved,
** lies outside its folder is 403. Asked for from inside the idle work, it
** opens nothing (403).
*/
ResultCode OpenLinkTarget(const char* target);

/* OpenLinkTarget, then the alert of its code (none for 0). */
void OpenLinkWithAlert(const char* target);

/* Item index of string list 21 (a "help://" topic) into the buffer; its length. */
size_t LoadHelpTopic(int32_t index, char* buffer, size_t size);

/* Opens the help topic of that item; nothing for an item without a text. */
void ShowHelpTopic(int32_t index);

/*
** The help folder's URL ("file:///" and the folder's encoded path, ending with "/"),
** a new engine string: "Dravelin Help/" beside the program, reached through
** shortcuts; when it cannot be found the user is asked once to locate it
** and the choice is kept for the run. Null when neither gives a folder.
*/
char* GetHelpFolderUrl();
void ForgetHelpFolder();

/* The target of a shortcut (a symbolic link); false when the file is none. */
bool ResolveShortcut(const std::string& shortcut, std::string* target);

/*
** Follows the folders of the path left to right: a folder that is not
** there is looked for as a shortcut with ".lnk" added; a last name ending
** in ".lnk" (any case) is resolved too. False when a shortcut is missing.
*/
bool ResolvePathShortcuts(const std::string& path, std::string* resolved);

/* The program file's path. */
std::string ProgramFilePath();

/*
** The document's path (the program file's for null) as a new engine string
** in URL path form: percent-encoded, without the leading "/", so that
** "file:///" goes before it; with folderOnly cut after the last "/".
** Backslashes are ordinary characters of a name here (encoded as %5C).
** Null when there is no path or memory is short.
*/
char* GetDocumentUrlPath(const SketchDocument* document, bool folderOnly);

}  // namespace winport
