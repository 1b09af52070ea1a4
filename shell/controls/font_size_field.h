// The rules of the font-size boxes of the text palette and the text style
// dialog, free of any window: the sizes their lists offer, what a typed
// size reads as, the message a size gets, how sizes in twentieths of a
// point are shown, and the digits-only typing of the dialog's box.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The sizes both lists offer, in points.
inline constexpr std::array<int32_t, 9> kOfferedFontSizes = {9, 10, 12, 14, 16, 18, 24, 36, 48};

// What a size field reads as besides a size in twentieths of a point.
inline constexpr int32_t kSizeFieldEmpty = -1;
inline constexpr int32_t kSizeFieldInvalid = -2;

// The sizes a text may take, in twentieths of a point (1 to 1638 points).
inline constexpr int32_t kMinSizeTwentieths = 20;
inline constexpr int32_t kMaxSizeTwentieths = 32760;
inline constexpr int32_t kMinFontPoints = kMinSizeTwentieths / 20;
inline constexpr int32_t kMaxFontPoints = kMaxSizeTwentieths / 20;

// The messages of a refused size (strings of the resources).
enum SizeFieldMessage : int32_t {
  kSizeAccepted = 0,
  kSizeNotANumber = 214,   // "这不是一个有效的数字。"
  kSizeOutOfRange = 215,   // "数字必须在1到1638之间。"
};

/*
** A size field's text in twentieths of a point: leading and trailing
** blanks and tabs skipped, an empty text kSizeFieldEmpty, a decimal
** number (digits with an optional sign and fraction) times 20 truncated (0
** for a negative number, and at most INT32_MAX, so a long run of digits
** cannot overflow), anything else kSizeFieldInvalid.
*/
int32_t ReadSizeText(std::string_view text);

/* The message a read size gets: 214 for an invalid text, 215 outside 20..32760, else 0 (empty included). */
SizeFieldMessage SizeMessageOf(int32_t twentieths);

/*
** Twentieths of a point shown in half points, rounded: "" below 0; whole
** points as "%ld" of (t + 5) / 20; otherwise the half point as "%.1f"
** (210 "10.5", 200 "10", 199 "10", 205 "10.5").
*/
std::string FormatHalfPoints(int32_t twentieths);

/* The text up to its first character that is not a digit 0-9 ("12a" gives "12"). */
std::string_view DigitsPrefix(std::string_view text);

/*
** The text style dialog's list: the offered sizes, with a positive size
** that is not among them inserted before the first larger one (at the end
** when none is larger).
*/
std::vector<int32_t> SizeListWith(int32_t size);
