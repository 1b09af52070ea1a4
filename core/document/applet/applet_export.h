// The web page export: the current page of a document as an HTML page that
// runs the construction in the Java applet (the archive "jdv4.jar" with the
// class "DVL.class" in the folder "jdv" beside the page, not part of the
// system). The page is plain text with CR LF line ends written to a record
// stream without chunks: a fixed head, a credit paragraph, the applet
// element with the page's size, parameters for the angle unit and the
// background colour, and the parameter "Construction", a script of one line
// per exported object:
//
//   {k} Keyword(arguments)[modifiers];
//
// naming the object's construction by a keyword of the AppletKeywordTable,
// its parents by line number, its numbers and texts, and its label, colour,
// hidden state, trace and thick line. Objects the applet cannot show are
// left out (with every object built on them) and selected afterwards.
//
// The page declares its encoding, UTF-8, and every text in it is UTF-8;
// every attribute value is escaped for HTML and the title drops the
// characters that would need it, so that a document's labels and texts
// cannot add markup. Numbers are written in the
// C locale; a number that is not finite is written as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/result_code.h"
#include "core/storage/record_stream.h"

struct Sketch;
struct SketchDocument;
struct SketchObject;

// Results of the export.
inline constexpr ResultCode kResultAppletAllExported = 13;
inline constexpr ResultCode kResultAppletSomeLeftOut = 14;

// Argument codes (written in brackets after the keyword).
enum AppletArgument : uint8_t {
  kArgNone = 0,
  kArgPosition = 1,         // the position relative to the visible rectangle's top-left
  kArgParents = 2,          // the parents' line numbers in order
  kArgParentsReversed = 3,
  kArgParentsFromSecond = 4,
  kArgParentsFirstThirdSecond = 5,
  kArgNextGroup = 6,        // ")("
  kArgValue = 7,            // the next value of the value list
  kArgMoveSpeed = 8,
  kArgValueSkipTwo = 9,
  kArgAngleSkipTwo = 10,
  kArgLabel = 11,
  kArgText = 12,
  kArgCurrentValue = 13,
  kArgExpression = 14,
  kArgButtonPosition = 15,
  kArgPathParameter = 16,
  kArgPolarVector = 17,
  kArgLocusSamples = 18,
  kArgAnimation = 19,
};

// Tests of a keyword row.
enum AppletTest : uint8_t {
  kTestAlways = 0,
  kTestParentCount = 1,     // exactly `value` parents
  kTestButtonType = 2,      // the button type is `value`
  kTestAxisFlag = 3,        // the axis flag, negated, is `value`
  kTestTypeIs = 4,          // the type is `value` or below it
  kTestTypeIsNot = 5,
  kTestNotSelectable = 6,
};

// Modifier bits and sets.
enum AppletModifier : uint8_t {
  kModifierHidden = 0x1,
  kModifierColour = 0x2,
  kModifierThick = 0x8,
  kModifierTraced = 0x10,
};
inline constexpr uint8_t kModifiersOfPoints = 17;  // hidden, traced
inline constexpr uint8_t kModifiersOfOthers = 27;  // hidden, colour, thick, traced

inline constexpr int32_t kAppletAnyKind = 18;
inline constexpr int32_t kAppletKeywordRows = 60;
inline constexpr int32_t kAppletArguments = 5;

struct AppletKeywordRow {
  int16_t code;       // ConstructionCodeTable row
  int16_t kind;       // 18: any kind
  uint8_t test;       // AppletTest
  uint8_t value;
  const char* keyword;
  uint8_t arguments[kAppletArguments];  // ended by 0
  uint8_t modifiers;  // the modifier set
};

extern const AppletKeywordRow AppletKeywordTable[kAppletKeywordRows];

// The export's state: the stream, the page, the numbers of the objects.
struct AppletWriter {
  StreamHandle stream;
  Sketch* page;
  uint32_t* numbers;     // by object handle: 0 not yet numbered, 1 left out, k + 1 line k
  uint32_t numberLimit;  // entries in numbers
  uint32_t lines;        // lines written
  uint32_t valueAt;      // the value-list position (in values of 8 bytes) of the object being written
};

/*
** Writes the page of the document's current page (the given document's,
** made current for the export) into the stream; fileName names the page's
** own file (its title when the page has no name). 13 when every object was
** exported, 14 when some were left out (the page's selection is then those
** objects), or the first stream error (or 100).
*/
ResultCode ExportAppletPage(StreamHandle stream, SketchDocument* document, const char* fileName);

/*
** One object's line: 14 (nothing written, the object numbered 1) when it is
** not supported; else "{", its line number, "} ", the keyword, the
** arguments in brackets, the modifiers and ";\r\n", escaped for the
** attribute value.
*/
ResultCode WriteAppletLine(AppletWriter* writer, SketchObject* object);

/* The first row of the table that names the object; null when none does. */
const AppletKeywordRow* FindAppletKeyword(const SketchObject* object);

/*
** Whether the object can be exported: every parent exported; a free
** measurement only with a defined value; a locus only of a point or
** straight object traced along a straight object, circle, interior or axis
** by a point; an animate button only of points on objects; and a keyword
** row naming it.
*/
bool AppletObjectSupported(const AppletWriter* writer, const SketchObject* object);

/* Writes one argument of the object (its separators included). */
void WriteAppletArgument(AppletWriter* writer, SketchObject* object, int32_t code, bool first);

/* The modifiers of the row's set in "[" "]", separated by ","; nothing when none applies. */
void WriteAppletModifiers(AppletWriter* writer, SketchObject* object, const AppletKeywordRow& row);

/*
** A text between single quotes: a single quote doubled, a double quote four
** single quotes, ";" a ":", a line break (CR, LF or CR LF) a blank, and
** "&", "<", ">" as their HTML references.
*/
void QuoteAppletText(AppletWriter* writer, std::string_view text);

/* The name of an operator or function token of a compiled expression (0x1000-0x200C); null for others. */
const char* AppletCalcTokenName(uint16_t token);

/*
** The page's title: its name, else the file name up to its last "."; with
** neither, "Java Sketch". Double quotes, "&", "<" and ">" are dropped.
** Into buffer (size bytes, terminated, cut on a character boundary).
*/
void AppletPageTitle(const Sketch* page, const char* fileName, char* buffer, size_t size);
