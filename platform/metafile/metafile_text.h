// Texts of the picture recorders and their player: UTF-8 to UTF-16 and
// back, the advance of each UTF-16 unit from a text's extents, and the
// 8-bit code pages of Windows metafiles (Windows-1252 with character set 0,
// code page 936 with character set 134).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace metafile {

/* UTF-16 of a UTF-8 text; a malformed byte becomes U+FFFD. */
std::u16string Utf8ToUtf16(std::string_view text);

/* UTF-8 of UTF-16 units; an unpaired surrogate becomes U+FFFD. */
std::string Utf16ToUtf8(std::u16string_view units);

/*
** The text's UTF-16 units (or, with symbolBytes, one unit per byte: the
** codes of a symbol font) and each unit's advance, from extents that give
** per byte the width up to the end of its character. The second unit of a
** surrogate pair advances 0.
*/
void TextUnitsWithAdvances(std::string_view text, std::span<const int32_t> extents, bool symbolBytes,
                           std::u16string* units, std::vector<uint32_t>* advances);

inline constexpr uint8_t kCharsetWestern = 0;   // Windows-1252
inline constexpr uint8_t kCharsetChinese = 134; // code page 936

/*
** The text in Windows-1252 when every character has a code there (charset
** 0), else in code page 936 (charset 134) with "?" for a character that has
** none.
*/
std::string EncodeForWindowsMetafile(std::string_view utf8, uint8_t* charset);

/* The UTF-8 of an 8-bit text in a charset's code page (936 for 134, 1252 otherwise). */
std::string DecodeWindowsMetafileText(std::string_view bytes, uint8_t charset);

}  // namespace metafile
