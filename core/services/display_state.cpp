// Engine storage of the records the window side fills: display metrics,
// output state and the installed-font table.
#include "core/services/display_metrics.h"
#include "core/services/font_table.h"
#include "core/services/output_state.h"

DisplayMetrics g_displayMetrics = kScreenDisplayMetrics;
OutputState g_outputState = kScreenOutputState;
FontTable g_fontTable = {nullptr, 0};
int32_t g_symbolFontIndex = 0;

const FontEntry* FontEntryOfNumber(int32_t fontNumber) {
  if (g_fontTable.entries == nullptr || g_fontTable.count <= 0) return nullptr;
  if (fontNumber < 1 || fontNumber > g_fontTable.count) return &g_fontTable.entries[0];
  return &g_fontTable.entries[fontNumber - 1];
}
