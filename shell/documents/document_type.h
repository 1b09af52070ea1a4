// The sketch document type as the program names it: the fields of the
// document string (resource 129), which the document template shows and
// the file dialogs and Save As use for the native type's filter and
// extension.
#pragma once

#include <QString>
#include <cstdint>

// The fields of the document string, separated by line breaks.
enum class DocStringField : int32_t {
  kWindowTitle = 0,
  kDocName = 1,
  kFileNewName = 2,
  kFilterName = 3,
  kFilterExtension = 4,
  kFileTypeId = 5,
  kFileTypeName = 6,
};

/* One field of the document string; empty when the string has no such field. */
QString DocumentTypeString(DocStringField field);
