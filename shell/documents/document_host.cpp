/*
 * Keeps one static table; a reset clears it in place, so pointers stay valid.
 */
#include "shell/documents/document_host.h"

namespace document_host_detail {
DocumentHost g_host = {};
}

DocumentHost* MutableDocumentHost() { return &document_host_detail::g_host; }

void ResetDocumentHost() { document_host_detail::g_host = {}; }
