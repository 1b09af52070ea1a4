// The previous-version reader's captions and labels, registered in its
// payload table (core/document/previous/old_payloads.h): the caption payload
// and the label service.
//
//   native   6 bytes {3 x u16}, the third the text length, then the text
//   swapped  14 bytes {u32 total, 5 x u16}, as many u16 entries as the
//            fourth u16 says, a u16 text length, the text, then the rest
//            of the total (total - 12 - twice the count - the text length;
//            a negative rest is 35), read past
//
// Texts are the writer's bytes: a byte-swapped writer's are decoded from
// its character set (the page's stored set), others kept as they are. The
// caption is plain text in the record's style at its position, wrapped at
// the record's width (right minus left) when that exceeds 10.
#pragma once

#include <string_view>

struct SketchObject;

/*
** The label of an old object: stored bytes become the user's label (decoded
** as the page's stored set says); without bytes a shown label is made
** automatically. The shown flag is set.
*/
void SetOldObjectLabel(SketchObject* object, std::string_view stored, bool shown);

/* Fills the payload table's entry of kind 0 and the label service; idempotent. */
void InstallOldTextReaders();
