// Stored texts of a page written on another platform, translated into this
// system's text. The byte tables and the one-step decoding of Macintosh
// bytes are text/charsets/charset_tables.h; this is where trees, labels,
// the kinds' TranslateCharset entries and the page's strings use them.
//
// A page whose writer is known before its objects are read has its texts
// decoded as they are read (the parser and the label reader see the stored
// bytes). When the page reveals its writer only at its end, its texts have
// been read as this system's already: each character is taken back to the
// byte it was read from (a Windows-1252 character to its byte; characters
// that cannot have come from a byte are kept) and that byte is decoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct MarkupNode;
struct Sketch;
struct SketchObject;

inline constexpr int32_t kLabelCharacterLimit = 80;  // a translated label stays shorter

/* Text read as this system's, translated as the text of source (only 2 to 3 changes anything). */
std::string TranslateReadText(std::string_view text, int32_t source, int32_t target);

/* Converts every text run of the tree; true when any text changed. */
bool ConvertTreeCharset(MarkupNode* tree, int32_t source, int32_t target);

/* Converts the object's label (origin above 0) when the result stays below 80 characters; dependents keep theirs. */
void ConvertLabelCharset(SketchObject* object, int32_t source, int32_t target);

/* The kinds' entries: captions, measurements and calculations their tree then their label; others their label. */
void TranslateTextCharset(SketchObject* object, int source, int target);
void TranslateLabelCharset(SketchObject* object, int source, int target);

/*
** The reader's step at the end of a page written on another platform: the
** page's name and comment from their stored bytes, and, when its texts were
** not decoded while they were read, every object's entry.
*/
void TranslatePageCharset(Sketch* page, int32_t writerPlatform, int32_t decodedWhileRead);

/* Fills the kinds' TranslateCharset entries. */
void InstallCharsetTranslation();
