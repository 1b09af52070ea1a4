// The command states of the document's own rows: Save (enabled while the
// current document is modified; "保存(&S)" when it has a file of its own,
// "保存(&S)..." when saving asks for a name) and Close ("关闭(&C)..." for a
// modified document). They need the document, so the document room
// registers them over the command table's empty slots.
#pragma once

#include <cstdint>

/* The Save state: text 42 or 41, handler 8 with parameter 17 (Save rather than Save As). */
int32_t SaveCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                         uint32_t* parameter);

/* The Close state: text 150 for a modified document, else 151; handler 45; enabled with a document. */
int32_t CloseCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                          uint32_t* parameter);

/* Registers both in the command state table (slots 14 and 15). */
void InstallDocumentCommandStates();
