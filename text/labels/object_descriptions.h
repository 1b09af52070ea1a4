// Object descriptions: every object describes its construction in a
// sentence ("^A is the midpoint of ^B."), shown in its properties and in the
// formatted description text. The sentence is the construction row's
// description item, resolved per object for the items that depend on it,
// of string list 11 (plain) or 13 (mark-up); its ^-codes are filled in by
// ExpandDescriptionTemplate through the template expander in two passes,
// measuring and then writing into a block of the length measured.
#pragma once

#include <cstdint>
#include <string_view>

struct SketchObject;

inline constexpr int kPlainDescriptionList = 11;
inline constexpr int kMarkupDescriptionList = 13;

/*
** The item of the object's description (string lists 11 and 13): the
** construction row's item, or for items 107-115 the one the object's
** parents, button type and options, kind, name style, plot form, rule or
** colour mode choose.
*/
int32_t DescriptionTemplateIndex(const SketchObject* object, bool forMarkup);

// What a description's codes are filled in for.
struct DescriptionRequest {
  SketchObject* object;
  int32_t format;  // the value form of numbers (value_format.h)
};

/*
** The text of one ^-code for the request into buffer (size bytes; at most
** size - 1 of them and a NUL; a null buffer or size 0 only measures), cut on
** a character boundary. Answers the code's full length. A value code the
** object's value block is too short for, and a code of nothing (an absent
** parent, an existing object's "^#"), give nothing.
*/
int32_t ExpandDescriptionTemplate(char code, int32_t form, const DescriptionRequest& request, char* buffer,
                                  int32_t size);

/*
** The pattern with every ^-code expanded for the object, as a new engine
** block (EngineFree), NUL-terminated: measured first, then written into a
** block of that length. Null when memory is short.
*/
char* ExpandObjectDescription(SketchObject* object, int32_t format, std::string_view pattern);

/* ExpandObjectDescription of item `item` of string list `list`. */
char* ObjectDescription(SketchObject* object, int32_t format, int32_t list, int32_t item);

/* The object's plain description: list 11 at DescriptionTemplateIndex (object, plain). */
char* DefaultObjectDescription(SketchObject* object, int32_t format);

/*
** What the descriptions read of action buttons, which the interaction
** layer installs: the button's type (0-7) and options; false for an object
** that is none (or without the source).
*/
using ButtonTypeSource = bool (*)(const SketchObject* button, int32_t* type, int32_t* options);
void SetButtonTypeSource(ButtonTypeSource source);
