/*
 * Hands the text as UTF-8 to the platform box and returns its answer.
 */
#include "shell/documents/program_message_box.h"

#include "platform/message_box.h"
#include "winport/resource_strings.h"

int ProgramMessageBox(const QString& text, int buttons) {
  // The temporary UTF-8 buffer lasts only until this call returns.
  return PlatformMessageBoxAnswer(winport::ResourceString(winport::kStringApplicationTitle), text.toUtf8().constData(),
                                  buttons);
}
