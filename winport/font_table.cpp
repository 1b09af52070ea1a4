#include "winport/font_table.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/idle_tasks.h"
#include "core/base/string_lists.h"
#include "core/base/text_style.h"
#include "core/base/utf8_text.h"
#include "core/prefs/prefs.h"
#include "core/services/engine_alerts.h"
#include "platform/dc_text_port.h"
#include "platform/raster_dc.h"
#include "text/drawing/text_drawing.h"

namespace winport {

namespace {

constexpr size_t kStoredNameBytes = kFaceNameBytes - 1;  // a FontId's name without its NUL
constexpr int32_t kStoredRecordExtra = 5;                // a stored record: the name's length + 5
constexpr char kArial[] = "Arial";                        // string 1358
constexpr char kSystem[] = "System";                      // string 1359
constexpr char kSymbolFontName[] = "符号";                // string 1357
constexpr char kSymbolFontAlias[] = "Symbol";             // the Windows face of the symbol set
constexpr int kSymbolFontList = 3, kSymbolFontItem = 17;  // the preferences' default symbol font name
constexpr ResultCode kQuestionNotSymbolFont = 140, kAlertNoSymbolFont = 139;
constexpr int32_t kSymbolPromptPriority = 5;
constexpr uint16_t kFlagsOfStyle = kFontLight | kFontBold;  // the weight bits

// Code page          character set
constexpr struct { int32_t codePage; uint8_t charSet; } kCodePageCharsets[] = {
    {874, 222}, {932, 128}, {936, 134}, {949, 129},  {950, 136},  {1250, 238}, {1251, 204},
    {1252, 0},  {1253, 161}, {1254, 162}, {1255, 177}, {1256, 178}, {1257, 186}, {1361, 130},
};

// The faces a name documents use is drawn in when the system lacks it, the first installed one taken.
struct AliasRow {
  const char* name;
  // A row may name fewer than three faces; the remaining places are null and are skipped.
  const char* faces[3];
};
#define LATIN_SANS {"Liberation Sans", "DejaVu Sans"}
#define LATIN_SERIF {"Liberation Serif", "DejaVu Serif"}
#define LATIN_MONO {"Liberation Mono", "DejaVu Sans Mono"}
#define CJK_SERIF {"Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Micro Hei"}
#define CJK_SANS {"Noto Sans CJK SC", "WenQuanYi Micro Hei"}
// name                 faces
constexpr AliasRow kAliases[] = {
    {"Arial",           LATIN_SANS},
    {"Helvetica",       LATIN_SANS},
    {"Verdana",         {"DejaVu Sans"}},
    {"Tahoma",          {"DejaVu Sans"}},
    {"Times New Roman", LATIN_SERIF},
    {"Times",           LATIN_SERIF},
    {"Georgia",         {"DejaVu Serif"}},
    {"Courier New",     LATIN_MONO},
    {"Courier",         LATIN_MONO},
    {"宋体",            CJK_SERIF},
    {"SimSun",          CJK_SERIF},
    {"新宋体",          CJK_SERIF},
    {"NSimSun",         CJK_SERIF},
    {"楷体",            CJK_SERIF},
    {"KaiTi",           CJK_SERIF},
    {"仿宋",            CJK_SERIF},
    {"FangSong",        CJK_SERIF},
    {"黑体",            CJK_SANS},
    {"SimHei",          CJK_SANS},
    {"微软雅黑",        CJK_SANS},
    {"Microsoft YaHei", CJK_SANS},
};
#undef LATIN_SANS
#undef LATIN_SERIF
#undef LATIN_MONO
#undef CJK_SERIF
#undef CJK_SANS

// The default font's preference when neither "Arial" nor "System" is there (the general family last).
constexpr const char* kDefaultFaces[] = {"Liberation Sans", "DejaVu Sans"};

// What the table owns besides its entries: the block of names made at the
// build, and the room of the entry array (stand-ins are appended).
struct TableStore {
  char* names = nullptr;
  int32_t capacity = 0;
  int32_t standIns = 0;
};
TableStore g_store;
IdleTask g_symbolPrompt;
bool g_symbolPromptAlert = false;

// Only A to Z are folded, so the bytes of multi-byte UTF-8 characters pass unchanged and the order
// does not depend on the locale.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/* Names compared without regard to (ASCII) case: <0, 0, >0. */
int CompareNames(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so that bytes above 0x7F sort after ASCII whether or not char is
    // signed.
    const auto x = static_cast<unsigned char>(FoldCase(a[i])), y = static_cast<unsigned char>(FoldCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // When one name begins the other, the shorter sorts first: "Arial" before "Arial Narrow".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool SameName(std::string_view a, std::string_view b) { return CompareNames(a, b) == 0; }

std::string_view NameOf(const FontEntry& e) { return e.faceName ? std::string_view(e.faceName) : std::string_view(); }

/* The stored form of a name. */
std::string_view StoredForm(std::string_view name) { return name.substr(0, StoredFaceNameLength(name)); }

bool Contains(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

// An entry while the table is built: where its name and draw face come from.
struct Proto {
  // The views borrow from the enumerated list, the caller's family name or the constant tables, so
  // a Proto must not outlive them; StoreTable copies the names.
  std::string_view name;
  const EnumeratedFont* font;  // the font it takes its set, pitch, flags and type from
  uint8_t origin;
  std::string_view drawFace;   // empty: its own name
};

/*
** The unique fonts of the list by name, sorted once without regard to case:
** per name the first enumerated, unless a later scalable one replaces a
** raster one.
*/
std::vector<const EnumeratedFont*> UniqueFonts(std::span<const EnumeratedFont> fonts) {
  std::vector<const EnumeratedFont*> order;
  order.reserve(fonts.size());
  for (const EnumeratedFont& f : fonts) {
    if (!f.name.empty()) order.push_back(&f);
  }
  // The sort must be stable: fonts of the same name keep their enumeration order, and the loop
  // below keeps the first.
  std::stable_sort(order.begin(), order.end(),
                   [](const EnumeratedFont* a, const EnumeratedFont* b) { return CompareNames(a->name, b->name) < 0; });
  std::vector<const EnumeratedFont*> unique;
  unique.reserve(order.size());
  for (const EnumeratedFont* f : order) {
    if (unique.empty() || !SameName(unique.back()->name, f->name)) {
      unique.push_back(f);
    } else if (f->fontType == kFontTypeTrueType && unique.back()->fontType != kFontTypeTrueType) {
      // Only a font that is not TrueType is replaced, so raster, TrueType A, TrueType B under one
      // name leaves A.
      unique.back() = f;
    }
  }
  return unique;
}

/* The unique font of a name, or null. */
const EnumeratedFont* FindUnique(const std::vector<const EnumeratedFont*>& unique, std::string_view name) {
  // The binary search relies on the CompareNames order that UniqueFonts leaves.
  auto at = std::lower_bound(unique.begin(), unique.end(), name, [](const EnumeratedFont* f, std::string_view n) {
    return CompareNames(f->name, n) < 0;
  });
  return at != unique.end() && SameName((*at)->name, name) ? *at : nullptr;
}

/* The default font's name by the rule of BuildFontTableFrom. */
std::string_view DefaultName(const std::vector<Proto>& protos, std::span<const EnumeratedFont> fonts,
                             std::string_view generalFamily) {
  // Aliases count here, so "Arial" is found even when it is only an alias drawn in another face.
  auto has = [&](std::string_view n) {
    return std::any_of(protos.begin(), protos.end(), [&](const Proto& p) { return SameName(p.name, n); });
  };
  for (std::string_view n : {std::string_view(kArial), std::string_view(kSystem)}) {
    if (has(n)) return n;
  }
  for (std::string_view n : kDefaultFaces) {
    if (has(n)) return n;
  }
  if (!generalFamily.empty() && has(generalFamily)) return generalFamily;
  for (const EnumeratedFont& f : fonts) {
    if (!f.name.empty()) return f.name;
  }
  // Reached only when no enumerated font has a name; StoreTable then finds no default and entry 0
  // stays zero-filled.
  return {};
}

// Sets neither faceName nor drawFace; StoreTable adds them once the names have their final place.
FontEntry EntryOf(const Proto& p) {
  FontEntry e{};
  e.origin = p.origin;
  if (p.font) {
    e.charSet = p.font->charSet;
    e.pitchAndFamily = p.font->pitchAndFamily;
    e.styleFlags = FontStyleFlags(p.font->pitchAndFamily, p.font->charSet, p.font->weight, p.font->italic);
    e.fontType = p.font->fontType;
  }
  // A symbol entry has no font to copy from, so its values are fixed here. Weight 400 sets neither
  // weight bit.
  if (p.origin == kFontSymbol) {
    e.charSet = kCharsetSymbol;
    e.pitchAndFamily = kPitchVariable | kFamilyDecorative;
    e.styleFlags = FontStyleFlags(e.pitchAndFamily, e.charSet, 400, false);
    e.fontType = kFontTypeTrueType;
  }
  return e;
}

/* Makes the table of the protos (sorted) with entry 0 a copy of the default's; false when memory is short. */
bool StoreTable(const std::vector<Proto>& protos, std::string_view defaultName) {
  size_t nameBytes = 0;
  // Each name takes one byte more for its NUL: "Arial" and "Tahoma" need 6 + 7 = 13 bytes.
  for (const Proto& p : protos) nameBytes += p.name.size() + 1;
  const auto count = static_cast<int32_t>(protos.size() + 1);
  auto* entries = static_cast<FontEntry*>(EngineAlloc(sizeof(FontEntry) * count, kAllocZeroFill));
  auto* names = static_cast<char*>(EngineAlloc(std::max<size_t>(nameBytes, 1), 0));
  // One allocation may have succeeded alone, so both are given back. The global table is not
  // touched until both exist.
  if (!entries || !names) {
    EngineFree(entries);
    EngineFree(names);
    return false;
  }
  char* at = names;
  for (size_t i = 0; i < protos.size(); ++i) {
    // Proto i becomes entry i + 1, because entry 0 is kept for the default.
    entries[i + 1] = EntryOf(protos[i]);
    std::memcpy(at, protos[i].name.data(), protos[i].name.size());
    at[protos[i].name.size()] = '\0';
    entries[i + 1].faceName = at;
    at += protos[i].name.size() + 1;
  }
  // Draw faces point at the names of the installed entries they name.
  for (size_t i = 0; i < protos.size(); ++i) {
    // This needs a second pass: an alias can sort before the face it draws in, whose name pointer
    // must already be set.
    if (protos[i].drawFace.empty()) continue;
    for (int32_t j = 1; j < count; ++j) {
      // Only installed entries qualify, so an alias never draws through another alias.
      if (entries[j].origin == kFontInstalled && SameName(NameOf(entries[j]), protos[i].drawFace)) {
        entries[i + 1].drawFace = entries[j].faceName;
        break;
      }
    }
  }
  for (int32_t j = 1; j < count; ++j) {
    if (SameName(NameOf(entries[j]), defaultName)) {
      // The copy shares its name pointer with entry j, so the name must not be freed through entry
      // 0.
      entries[0] = entries[j];
      break;
    }
  }
  g_fontTable = {entries, count};
  g_store.names = names;
  g_store.capacity = count;
  return true;
}

/* Appends a stand-in for a stored font drawn in the face of entry base; its number, or 0 when there is no room. */
int32_t AddStandIn(const FontId& font, int32_t base) {
  if (g_store.standIns >= kMaxStandInFonts || !g_fontTable.entries) return 0;
  if (g_fontTable.count == g_store.capacity) {
    const int32_t capacity = g_store.capacity + 16;
    // The array may move, so no reference to an entry may be held across this call. Name pointers
    // stay good, because the names live in other blocks. The capacity changes only after success.
    if (!EngineReallocT(&g_fontTable.entries, sizeof(FontEntry) * capacity, false)) return 0;
    g_store.capacity = capacity;
  }
  const std::string_view stored = StoredForm({font.faceName, strnlen(font.faceName, sizeof font.faceName)});
  auto* name = static_cast<char*>(EngineAlloc(stored.size() + 1, 0));
  if (!name) return 0;
  std::memcpy(name, stored.data(), stored.size());
  name[stored.size()] = '\0';
  // Taken after the growth above, which may have moved the entries.
  const FontEntry& like = g_fontTable.entries[base];
  FontEntry e = like;
  e.faceName = name;
  e.drawFace = FontDrawFace(&like);
  // The stored style word replaces the base's, so that GetFontEntry gives back the style the
  // document came with.
  e.styleFlags = font.styleWord;
  e.origin = kFontStandIn;
  g_fontTable.entries[g_fontTable.count] = e;
  ++g_store.standIns;
  return ++g_fontTable.count;
}

/* Whether an entry is one of the table as built (not a stand-in). */
bool Listed(const FontEntry& e) { return e.origin != kFontStandIn; }

/* The closest listed entry to stored style flags, from the default entry (see FindFontIndex). */
int32_t ClosestStyle(uint16_t stored) {
  // Walks the table once, and an entry replaces the best so far when it agrees with the stored
  // flags on a property where the best does not. Other properties are not weighed, so table order
  // matters: for a stored roman italic, a plain best gives way to a roman entry, and that to a
  // later italic one that is not roman.
  int32_t best = 0;
  for (int32_t j = 1; j < g_fontTable.count; ++j) {
    const FontEntry& e = g_fontTable.entries[j];
    if (!Listed(e)) continue;
    const uint16_t have = g_fontTable.entries[best].styleFlags, offer = e.styleFlags;
    bool closer = false;
    for (uint16_t bit : {kFontSymbolSet, kFontFixedPitch, kFontScript, kFontRoman, kFontItalic}) {
      if ((offer & bit) == (stored & bit) && (have & bit) != (stored & bit)) {
        closer = true;
        break;
      }
    }
    // The two weight bits count as one property and must both agree, so a stored bold is not met
    // by an entry with neither bit.
    if (!closer && (have & kFlagsOfStyle) != (stored & kFlagsOfStyle) &&
        (offer & kFlagsOfStyle) == (stored & kFlagsOfStyle)) {
      closer = true;
    }
    if (closer) best = j;
  }
  return best;
}

int32_t ShowSymbolFontPrompt(IdleTask* task, int32_t) {
  // The task leaves the queue first, so each scheduling shows the prompt at most once.
  RemoveIdleTask(task);
  if (g_symbolPromptAlert) ShowEngineAlert(kAlertNoSymbolFont);
  return 0;
}

}  // namespace

// An unlisted code page gives 0, the same answer as 1252.
uint8_t CodePageCharset(int32_t codePage) {
  for (const auto& row : kCodePageCharsets) {
    if (row.codePage == codePage) return row.charSet;
  }
  return 0;
}

uint8_t PitchAndFamilyOfName(std::string_view name, bool fixedPitch) {
  const uint8_t pitch = fixedPitch ? kPitchFixed : kPitchVariable;
  // The parts are matched with regard to case, and the first group that hits decides, so "DejaVu
  // Sans Mono" is modern although it also contains "Sans".
  auto any = [&](std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return Contains(name, p); });
  };
  if (fixedPitch || any({"Mono", "Courier", "Console"})) return pitch | kFamilyModern;
  if (any({"Math", "Symbol"})) return pitch | kFamilyDecorative;
  // "Serif" counts only without "Sans", so "MS Sans Serif" falls through to swiss.
  if ((Contains(name, "Serif") && !Contains(name, "Sans")) || any({"Times", "Song", "Ming", "宋", "明"})) {
    return pitch | kFamilyRoman;
  }
  if (any({"Script", "Hand", "Brush", "Chancery", "Cursive", "Kai", "楷"})) return pitch | kFamilyScript;
  return pitch | kFamilySwiss;
}

uint16_t FontStyleFlags(uint8_t pitchAndFamily, uint8_t charSet, int32_t weight, bool italic) {
  uint16_t flags = 0;
  // The high four bits hold the family and the low four the pitch. At most one of roman, script
  // and fixed pitch is set, so a fixed-pitch roman font is flagged roman alone.
  if (pitchAndFamily >= 0x10 && pitchAndFamily <= 0x1F) {
    flags = kFontRoman;
  } else if ((pitchAndFamily >> 4) == (kFamilyScript >> 4)) {
    flags = kFontScript;
  } else if ((pitchAndFamily & 0x0F) == kPitchFixed) {
    flags = kFontFixedPitch;
  }
  if (charSet == kCharsetSymbol) flags |= kFontSymbolSet;
  // Weight 300 is light and 700 bold; 400 sets neither bit, and neither does 0.
  if (weight >= 1 && weight <= 399) flags |= kFontLight;
  if (weight > 400) flags |= kFontBold;
  if (italic) flags |= kFontItalic;
  return flags;
}

bool BuildFontTableFrom(std::span<const EnumeratedFont> fonts, std::string_view generalFamily) {
  // The old table goes first, so font numbers and name pointers taken from it are void after this
  // call, even when the build fails.
  FreeFontTable();
  // The vectors throw when memory is short, while StoreTable checks its own allocations for null;
  // either way the result is false and the table is empty.
  try {
    const std::vector<const EnumeratedFont*> unique = UniqueFonts(fonts);
    std::vector<Proto> protos;
    protos.reserve(unique.size() + std::size(kAliases) + 2);
    for (const EnumeratedFont* f : unique) protos.push_back({f->name, f, kFontInstalled, {}});
    for (const AliasRow& alias : kAliases) {
      // An installed font of that name takes precedence over the alias.
      if (FindUnique(unique, alias.name)) continue;
      for (const char* face : alias.faces) {
        const EnumeratedFont* f = face ? FindUnique(unique, face) : nullptr;
        if (!f) continue;
        // The entry shows the alias's name but takes its character set, pitch and weight from the
        // installed face.
        protos.push_back({alias.name, f, kFontAlias, f->name});
        break;
      }
    }
    // Chosen after the aliases are added and before the symbol names, so an added symbol entry
    // cannot become the default.
    const std::string_view defaultName = DefaultName(protos, fonts, generalFamily);
    // The symbol font draws in DejaVu Sans (its symbols' Unicode face), else in the default face.
    const EnumeratedFont* symbolFace = FindUnique(unique, kSymbolTextFace);
    const std::string_view symbolDraw = symbolFace ? std::string_view(symbolFace->name) : defaultName;
    for (std::string_view name : {std::string_view(kSymbolFontName), std::string_view(kSymbolFontAlias)}) {
      if (!FindUnique(unique, name)) protos.push_back({name, nullptr, kFontSymbol, symbolDraw});
    }
    // The additions were appended at the end, so the whole list is sorted again; this gives the
    // final order of the entries from 1 on.
    std::stable_sort(protos.begin(), protos.end(),
                     [](const Proto& a, const Proto& b) { return CompareNames(a.name, b.name) < 0; });
    return StoreTable(protos, defaultName);
  } catch (const std::bad_alloc&) {
    FreeFontTable();
    return false;
  }
}

void FreeFontTable() {
  for (int32_t i = 1; i < g_fontTable.count; ++i) {
    if (g_fontTable.entries[i].origin == kFontStandIn) EngineFree(const_cast<char*>(g_fontTable.entries[i].faceName));
  }
  EngineFree(g_fontTable.entries);
  EngineFree(g_store.names);
  g_fontTable = {nullptr, 0};
  g_store = {};
  // The symbol font is kept as an index into the table, so it is reset along with it.
  g_symbolFontIndex = 0;
}

int32_t FontEntryCount() { return g_fontTable.count; }

// Saving and lookup both cut names through this function, so a long face name shortened in a
// document still matches its full entry.
size_t StoredFaceNameLength(std::string_view name) { return Utf8FitLength(name, kStoredNameBytes); }

// Accepts numbers from 1 to the count and gives 0 for others. A null buffer asks for the size
// alone: "Arial" gives 5 + 5 = 10.
int32_t GetFontEntry(FontId* buffer, int32_t fontNumber) {
  if (fontNumber < 1 || fontNumber > g_fontTable.count || !g_fontTable.entries) return 0;
  const FontEntry& e = g_fontTable.entries[fontNumber - 1];
  const std::string_view stored = StoredForm(NameOf(e));
  if (buffer) {
    *buffer = {};
    buffer->styleWord = e.styleFlags;
    // The record was cleared and the stored form leaves room for a NUL, so the name ends properly.
    std::memcpy(buffer->faceName, stored.data(), stored.size());
  }
  return static_cast<int32_t>(stored.size()) + kStoredRecordExtra;
}

// Returns 0 when the name is found and 1 when another font had to be taken; *fontNumber is set in
// both cases, starting from the default's number 1.
int32_t FindFontIndex(int32_t* fontNumber, const FontId* font) {
  *fontNumber = 1;
  if (!font) return 1;
  if (g_fontTable.count <= 0 || !g_fontTable.entries) return 1;
  const std::string_view wanted(font->faceName, strnlen(font->faceName, sizeof font->faceName));
  for (int32_t i = 0; i < g_fontTable.count; ++i) {
    if (SameName(StoredForm(NameOf(g_fontTable.entries[i])), wanted)) {
      *fontNumber = i + 1;
      return 0;
    }
  }
  int32_t base = -1;
  for (int32_t i = 0; i < g_fontTable.count && base < 0; ++i) {
    if (Listed(g_fontTable.entries[i]) && g_fontTable.entries[i].styleFlags == font->styleWord) base = i;
  }
  if (base < 0) base = ClosestStyle(font->styleWord);
  const int32_t standIn = wanted.empty() ? 0 : AddStandIn(*font, base);
  *fontNumber = standIn ? standIn : base + 1;
  return 1;
}

// Returns an index, not a font number. Entry 0 is skipped, so 0 means not found and the default
// font is found at its own place.
int32_t FindFontByName(const char* faceName) {
  if (!faceName) return 0;
  for (int32_t i = 1; i < g_fontTable.count; ++i) {
    if (SameName(NameOf(g_fontTable.entries[i]), faceName)) return i;
  }
  return 0;
}

bool ChooseSymbolFont() {
  if (g_fontTable.count <= 0) return true;
  char fallback[256];
  GetListString(kSymbolFontList, kSymbolFontItem, fallback);
  const std::string_view wanted(g_prefs.symbolFont, strnlen(g_prefs.symbolFont, sizeof g_prefs.symbolFont));
  const std::string defaultName(NameOf(g_fontTable.entries[0]));
  int32_t chosen = 0, fallbackIndex = 0;
  bool defaultSeen = false;
  for (int32_t i = 1; i < g_fontTable.count; ++i) {
    const FontEntry& e = g_fontTable.entries[i];
    if (!Listed(e)) continue;
    if (!chosen && SameName(NameOf(e), wanted)) chosen = i;
    // The fallback must have the symbol character set, while the preferred font is accepted by
    // name alone and checked after the loop.
    if (!fallbackIndex && e.charSet == kCharsetSymbol && SameName(NameOf(e), fallback)) fallbackIndex = i;
    if (!defaultSeen && SameName(NameOf(e), defaultName)) {
      // Refreshes the copy in entry 0 from the default font's own listed entry.
      g_fontTable.entries[0] = e;
      defaultSeen = true;
    }
  }
  // A preferred font without the symbol set stays unless the question is answered with a nonzero
  // value; then the fallback replaces it, if there is one, and a prompt without an alert is
  // queued. A missing preferred font is replaced silently by the fallback, and with neither the
  // index is 0 and the alert is queued.
  if (chosen && g_fontTable.entries[chosen].charSet != kCharsetSymbol) {
    if (AskEngineQuestion(kQuestionNotSymbolFont, false, 0)) {
      if (fallbackIndex) chosen = fallbackIndex;
      ScheduleSymbolFontPrompt(false);
    }
  } else if (!chosen && fallbackIndex) {
    chosen = fallbackIndex;
  } else if (!chosen) {
    ScheduleSymbolFontPrompt(true);
  }
  g_symbolFontIndex = chosen;
  return true;
}

// Setting 2 gives eight tenths of the average and other settings five quarters, rounded to
// nearest: an average of 7 gives 61 / 10 = 6 or 37 / 4 = 9. Settings 0 and 1 give 0, no explicit
// width.
int32_t ScaledFontWidth(int32_t widthSetting, int32_t averageWidth) {
  if (widthSetting == 2) return (8 * averageWidth + 5) / 10;
  if (widthSetting != 0 && widthSetting != 1) return (5 * averageWidth + 2) / 4;
  return 0;
}

void TextStyleToLogFont(const TextStyle* style, FontRequest* request) {
  *request = {};
  // A negative height asks for the character height rather than the cell height, as in a LOGFONT.
  // The minimum of 1 keeps it from being 0, which would ask for a default size.
  request->height = -std::max(1, NestedTextSize(*style));
  request->weight = style->bold == kStyleOn ? 700 : 400;
  request->italic = style->italic == kStyleOn ? 1 : 0;
  request->underline = style->underline == kStyleOn ? 1 : 0;
  const FontEntry* entry = FontEntryOfNumber(style->font);
  if (entry) {
    request->charSet = entry->charSet;
    request->pitchAndFamily = entry->pitchAndFamily;
    // The name is borrowed, not copied, so the request must not outlive the font table.
    request->faceName = FontDrawFace(entry);
  }
  // Only a changed width needs the average character width, so other styles avoid creating a
  // context and a probe font. A failure below also leaves the width at 0.
  if (style->width == 0 || style->width == 1) return;
  std::unique_ptr<DeviceContext> dc = CreateMeasureDc();
  if (!dc) return;
  DcLogFont lf{};
  lf.height = request->height;
  lf.weight = request->weight;
  lf.italic = request->italic;
  lf.charSet = request->charSet == kCharsetSymbol ? kCharsetSymbol : kCharsetDefault;
  if (request->faceName) CopyUtf8(lf.faceName, sizeof lf.faceName, request->faceName);
  const DcObject probe = dc->CreateFontIndirect(lf);
  if (!probe) return;
  const DcObject previous = dc->SelectObject(probe);
  DcTextMetrics m{};
  dc->GetTextMetrics(&m);
  // The probe must be out of the context before it is deleted.
  dc->SelectObject(previous);
  dc->DeleteObject(probe);
  request->width = ScaledFontWidth(style->width, m.aveCharWidth);
}

void ScheduleSymbolFontPrompt(bool withAlert) {
  // There is one task and one flag, so a later call's choice replaces that of a prompt still
  // waiting.
  g_symbolPromptAlert = withAlert;
  AddIdleTask(&g_symbolPrompt, ShowSymbolFontPrompt, kSymbolPromptPriority);
}

bool SymbolFontPromptScheduled(bool* withAlert) {
  // This is the flag of the last scheduling, reported even when no prompt is queued.
  if (withAlert) *withAlert = g_symbolPromptAlert;
  return IdleTaskQueued(&g_symbolPrompt);
}

void CancelSymbolFontPrompt() { RemoveIdleTask(&g_symbolPrompt); }

}  // namespace winport
