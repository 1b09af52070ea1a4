/*
 * Carries the engine's copied constructions and texts to Qt's clipboard and back. A copy gathers
 * its formats in one QMimeData and hands it over in a single call, which replaces whatever was
 * there. Pasting looks up the same MIME names and returns its result in a fresh engine block, or
 * null when there is nothing to paste. The availability check looks at which formats are present
 * without copying out their bytes, and passes the answer to the engine. With no QApplication there
 * is no clipboard, and the calls report failure or nothing found.
 */
#include "winport/clipboard_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/services/ui_services.h"
#include "core/storage/record_header.h"
#include "winport/picture_clipboard.h"
#include "interact/editing/edit_commands.h"

namespace winport {

namespace {

constexpr uint32_t kScriptHeaderBytes = 8;  // the extent
constexpr int kMaxScriptBytes = 64 << 20;   // a clip stream above this is not taken

QClipboard* Clipboard() { return QApplication::instance() ? QApplication::clipboard() : nullptr; }

// The block is one byte longer than the text for the closing NUL, which the length leaves out:
// "abc" takes 4 bytes and reports 3. Empty input still gives a block holding just the NUL, so null
// means the allocation failed.
char* NewEngineText(const QByteArray& bytes, int32_t* length) {
  auto* out = static_cast<char*>(EngineAlloc(static_cast<size_t>(bytes.size()) + 1, 0));
  if (!out) return nullptr;
  std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
  out[bytes.size()] = '\0';
  if (length) *length = static_cast<int32_t>(bytes.size());
  return out;
}

}  // namespace

bool CopyToClipboard(const ClipboardContents* contents) {
  QClipboard* clipboard = Clipboard();
  if (!clipboard || !contents) return false;
  auto* data = new QMimeData;
  if (contents->script && contents->scriptSize > 0) {
    // A 20-byte stream makes a 32-byte block: 4 for the length word, 8 for the extent, then the
    // stream from offset 12.
    QByteArray block(static_cast<int>(4 + kScriptHeaderBytes) + contents->scriptSize, '\0');
    auto* at = reinterpret_cast<uint8_t*>(block.data());
    StoreLE32(at, kScriptHeaderBytes);
    const Rect16& e = contents->extent;
    // The casts keep the bit pattern of negative coordinates: -5 is stored as 0xFFFB, and the
    // paste casts it back to -5.
    StoreLE16(at + 4, static_cast<uint16_t>(e.left));
    StoreLE16(at + 6, static_cast<uint16_t>(e.top));
    StoreLE16(at + 8, static_cast<uint16_t>(e.right));
    StoreLE16(at + 10, static_cast<uint16_t>(e.bottom));
    std::memcpy(at + 4 + kScriptHeaderBytes, contents->script, static_cast<size_t>(contents->scriptSize));
    data->setData(QString::fromLatin1(kScriptMimeType), block);
  }
  if (contents->text && contents->textLength > 0) {
    data->setText(QString::fromUtf8(contents->text, contents->textLength));
  }
  // The clipboard takes ownership of the object, so it must not be deleted or used after this.
  clipboard->setMimeData(data);
  return true;
}

// Both texts go into one QMimeData because a second setMimeData would replace the first. A null or
// empty text is simply left out.
bool PutClipboardText(const char* plain, int32_t plainLength, const char* formatted, int32_t formattedLength) {
  QClipboard* clipboard = Clipboard();
  if (!clipboard) return false;
  auto* data = new QMimeData;
  if (plain && plainLength > 0) data->setText(QString::fromUtf8(plain, plainLength));
  if (formatted && formattedLength > 0) data->setData(QString::fromLatin1(kMarkupMimeType), QByteArray(formatted, formattedLength));
  clipboard->setMimeData(data);
  return true;
}

void* PasteScriptFromClipboard(int32_t* size, Rect16* extent) {
  *size = 0;
  QClipboard* clipboard = Clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || !data->hasFormat(QString::fromLatin1(kScriptMimeType))) return nullptr;
  QByteArray block = data->data(QString::fromLatin1(kScriptMimeType));
  // The length word must be there before it is read; this also keeps the unsigned size - 4 below
  // from wrapping.
  if (block.size() < 4) return nullptr;
  const auto* at = reinterpret_cast<const uint8_t*>(block.constData());
  uint32_t header = LoadLE32(at);
  // The lower bound keeps the four extent reads inside the block, the upper one the start of the
  // stream. A longer header is accepted and its extra bytes skipped: with 12, the stream starts at
  // offset 16.
  if (header < kScriptHeaderBytes || header > static_cast<uint32_t>(block.size()) - 4) return nullptr;
  const int64_t script = static_cast<int64_t>(block.size()) - 4 - header;
  if (script <= 0 || script > kMaxScriptBytes) return nullptr;
  *extent = {static_cast<int16_t>(LoadLE16(at + 4)), static_cast<int16_t>(LoadLE16(at + 6)),
             static_cast<int16_t>(LoadLE16(at + 8)), static_cast<int16_t>(LoadLE16(at + 10))};
  void* out = EngineAlloc(static_cast<size_t>(script), 0);
  if (!out) return nullptr;
  std::memcpy(out, at + 4 + header, static_cast<size_t>(script));
  *size = static_cast<int32_t>(script);
  return out;
}

char* GetClipboardText(int32_t formatted, int32_t* length) {
  QClipboard* clipboard = Clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return nullptr;
  if (formatted) {
    if (!data->hasFormat(QString::fromLatin1(kMarkupMimeType))) return nullptr;
    return NewEngineText(data->data(QString::fromLatin1(kMarkupMimeType)), length);
  }
  // The length counts UTF-8 bytes, not characters, so an accented letter may count as two.
  return data->hasText() ? NewEngineText(data->text().toUtf8(), length) : nullptr;
}

ClipboardFlags ReadClipboardFlags() {
  ClipboardFlags flags{};
  QClipboard* clipboard = Clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return flags;
  flags.construction = data->hasFormat(QString::fromLatin1(kScriptMimeType));
  flags.plainText = data->hasText();
  flags.formattedText = data->hasFormat(QString::fromLatin1(kMarkupMimeType));
  flags.picture = MimeDataHasPicture(data);
  return flags;
}

void UpdatePasteAvailability() {
  ClipboardFlags f = ReadClipboardFlags();
  UpdateClipboardFlags(f.construction, f.plainText, f.formattedText, f.picture);
}

}  // namespace winport
