/*
 * Reads the document string on each call and cuts out one field.
 */
#include "shell/documents/document_type.h"

#include "winport/resource_strings.h"

namespace {

constexpr char kFieldSeparator = '\n';

}  // namespace

QString DocumentTypeString(DocStringField field) {
  int32_t index = static_cast<int32_t>(field);
  // Start and end are both index, so 4 yields the fifth field alone.
  return QString::fromUtf8(winport::ResourceString(winport::kStringDocumentTemplate))
      .section(QLatin1Char(kFieldSeparator), index, index);
}
