/*
 * Moves scripts, texts and pictures between the engine and the Qt clipboard, using one MIME type
 * per format. A copy prepares all its data, frees the engine's buffers, collects the formats in
 * one MIME object and hands that over in a single step, after which the paste flags are refreshed.
 * Reading checks for the format first and leaves the layout of the bytes to the block functions.
 * The fault plan and the picture source are file-wide state that the two setters at the end
 * replace.
 */
#include "winport/clipboard/clipboard_formats.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <memory>
#include <vector>

#include "core/base/engine_memory.h"
#include "platform/message_box.h"
#include "winport/clipboard/clipboard_blocks.h"
#include "winport/display_setup.h"
#include "winport/engine_entries.h"
#include "winport/output/picture_export.h"
#include "winport/picture_clipboard.h"
#include "winport/resource_strings.h"

namespace winport {

namespace {

// Makes opening, emptying or a single format fail on request, so that the message paths can be run
// without a clipboard that really fails.
ClipboardFaultPlan g_faults;
PictureClipboardSource g_pictureSource = nullptr;

// Makes a deep copy, so the vector may go out of scope while the clipboard keeps the bytes.
QByteArray Bytes(const std::vector<uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

/* The clipboard's message: an empty caption and OK. */
void ShowClipboardMessage(int32_t id) { PlatformMessageBox("", ResourceString(id), kButtonsOk); }

/*
** The clipboard between opening and closing: the formats put go into one
** MIME object that replaces the clipboard's content when it is closed.
*/
class OpenClipboard {
 public:
  /* Opens (and, when asked, empties) the clipboard; false with its message shown on failure. */
  bool Open(bool empty) {
    // Without an application object there is no Qt clipboard, so this counts as a failure to open.
    if (g_faults.failOpen || !QGuiApplication::instance()) {
      ShowClipboardMessage(kStringClipboardOpenFailed);
      return false;
    }
    // Nothing is cleared here: the old content stays until Close replaces it, so a failure at this
    // point leaves the clipboard as it was.
    if (empty && g_faults.failEmpty) {
      ShowClipboardMessage(kStringClipboardEmptyFailed);
      return false;
    }
    data_ = std::make_unique<QMimeData>();
    return true;
  }
  /* Puts a format; a refused one shows its message. */
  void Put(const char* mime, const QByteArray& bytes, int32_t refusedText) {
    // A refused format is skipped alone; the formats before and after it still reach the
    // clipboard. Open must have succeeded, since data_ is null until then.
    if (g_faults.refuse && qstrcmp(g_faults.refuse, mime) == 0) {
      ShowClipboardMessage(refusedText);
      return;
    }
    data_->setData(QString::fromLatin1(mime), bytes);
    ++formats_;
  }
  void PutImage(const QImage& image) {
    if (g_faults.refuse && qstrcmp(g_faults.refuse, "image/png") == 0) {
      ShowClipboardMessage(kStringClipboardBitmapRefused);
      return;
    }
    data_->setImageData(image);
    ++formats_;
  }
  /* Hands the content to the clipboard. */
  void Close() {
    // The clipboard takes ownership of the MIME object, hence the release. If Close is never
    // reached, the object is destroyed with this one and the clipboard keeps its old content.
    if (data_) QGuiApplication::clipboard()->setMimeData(data_.release());
  }

 private:
  std::unique_ptr<QMimeData> data_;
  int formats_ = 0;
};

// The clipboard owns the returned object, so use it at once and do not keep it.
const QMimeData* ClipboardData() {
  if (!QGuiApplication::instance()) return nullptr;
  return QGuiApplication::clipboard()->mimeData();
}

}  // namespace

// Qt finds formats by MIME name, so there is nothing to register.
bool RegisterClipboardFormats() { return true; }

// Takes over script, formatted and text, which are freed on every path, even when the clipboard
// cannot be opened. The header and the rectangle stay with the caller.
void CopyToClipboard(int32_t withPicture, const Rect16* rect, SketchObject* picture, char* text, int32_t textLength,
                     char* formatted, int32_t formattedLength, char* script, int32_t scriptLength,
                     const void* header, int32_t headerLength) {
  // 1. The picture: a single picture's own data, else a picture of the rectangle.
  std::vector<uint8_t> enhanced;
  QImage bitmap;
  if (picture && g_pictureSource) {
    // Both pointers start as null because they are freed below whether or not the source reports
    // success.
    uint8_t *emf = nullptr, *dib = nullptr;
    int32_t emfLength = 0, dibLength = 0;
    if (g_pictureSource(picture, &emf, &emfLength, &dib, &dibLength)) {
      if (emf && emfLength > 0) enhanced.assign(emf, emf + emfLength);
      if (dib && dibLength > 0) bitmap = ImageFromDib({dib, static_cast<size_t>(dibLength)});
    }
    EngineFree(emf);
    EngineFree(dib);
  } else if (withPicture && rect) {
    EnhancedMetafile m;
    if (WriteEnhancedMetafile(*rect, nullptr, &m)) enhanced = std::move(m.bytes);
  }
  // 2. The Windows metafile of the rectangle, always (with its placeable header).
  std::vector<uint8_t> windows;
  if (rect) {
    int32_t scale = 1;
    std::vector<uint8_t> records;
    if (WriteWindowsMetafile(*rect, &records, &scale, nullptr)) {
      // Room for the header is made first and filled in place, and the records are appended after
      // it, because the header needs the scale that writing the records yields.
      windows.resize(kPlaceableHeaderBytes);
      PlaceableHeader(*rect, scale, SketchResolution(), windows.data());
      windows.insert(windows.end(), records.begin(), records.end());
    }
  }
  // 3. The script block and the text blocks; the engine's buffers go.
  std::vector<uint8_t> scriptBlock, markupBlock;
  const bool haveScript = script && scriptLength >= 0 &&
                          BuildScriptBlock(header, headerLength, script, scriptLength, &scriptBlock);
  const bool haveMarkup = formatted != nullptr;
  if (haveMarkup) BuildTextBlock(formatted, formattedLength, &markupBlock);
  // Copied before the buffers are freed. A text with length 0 is still put on the clipboard as an
  // empty format; only a null text is left out.
  const QByteArray plain = text ? QByteArray(text, textLength > 0 ? textLength : 0) : QByteArray();
  EngineFree(script);
  EngineFree(formatted);
  EngineFree(text);
  // 4. Everything in its order.
  OpenClipboard clipboard;
  if (!clipboard.Open(true)) return;  // 5. nothing was put; what was prepared goes with this scope
  if (!enhanced.empty()) {
    clipboard.Put(kEnhancedMime, Bytes(enhanced), kStringClipboardEnhancedRefused);
    // The same bytes go under a second MIME name, for programs that look for that one.
    clipboard.Put(kEnhancedMimeOld, Bytes(enhanced), kStringClipboardEnhancedRefused);
  }
  if (!bitmap.isNull()) clipboard.PutImage(bitmap);  // also beside a picture's own metafile: pastes read bitmaps
  if (!windows.empty()) clipboard.Put(kWindowsMime, Bytes(windows), kStringClipboardWindowsRefused);
  if (haveScript) clipboard.Put(kScriptMime, Bytes(scriptBlock), kStringClipboardScriptRefused);
  if (text) clipboard.Put(kTextMime, plain, kStringClipboardTextRefused);
  if (haveMarkup) clipboard.Put(kMarkupMime, Bytes(markupBlock), kStringClipboardFormattedRefused);
  clipboard.Close();
  // Must follow Close, since it reads the formats back from the clipboard.
  UpdatePasteAvailability();
}

char* PasteScriptFromClipboard(int32_t* length, void* header, int32_t expectedHeaderLength) {
  // Cleared first, so every early return reports length 0 together with the null result.
  if (length) *length = 0;
  RegisterClipboardFormats();
  if (g_faults.failOpen) {
    ShowClipboardMessage(kStringClipboardOpenFailed);
    return nullptr;
  }
  const QMimeData* data = ClipboardData();
  // No script on the clipboard is an ordinary case: null is returned without a message.
  if (!data || !data->hasFormat(QString::fromLatin1(kScriptMime))) return nullptr;
  const QByteArray block = data->data(QString::fromLatin1(kScriptMime));
  return ParseScriptBlock(reinterpret_cast<const uint8_t*>(block.constData()), static_cast<size_t>(block.size()),
                          expectedHeaderLength, header, length);
}

// Frees both buffers in every case, like CopyToClipboard. A refused format shows its message but
// does not change the result.
ResultCode PutClipboardText(char* formatted, int32_t formattedLength, char* text, int32_t textLength) {
  std::vector<uint8_t> markupBlock;
  if (formatted) BuildTextBlock(formatted, formattedLength, &markupBlock);
  const QByteArray plain = text ? QByteArray(text, textLength > 0 ? textLength : 0) : QByteArray();
  const bool haveText = text != nullptr, haveMarkup = formatted != nullptr;
  EngineFree(formatted);
  EngineFree(text);
  OpenClipboard clipboard;
  if (!clipboard.Open(true)) return kResultDataMissing;  // 101: distinct from success
  if (haveMarkup) clipboard.Put(kMarkupMime, Bytes(markupBlock), kStringClipboardFormattedRefused);
  if (haveText) clipboard.Put(kTextMime, plain, kStringClipboardTextRefused);
  clipboard.Close();
  return UpdatePasteAvailability();
}

// Kind 0 is the script, 1 the plain text and 2 the markup. A script comes back as the whole block,
// with its length word and header still in front. Unlike PasteScriptFromClipboard, a failed open
// shows no message here.
ResultCode GetClipboardBytes(int32_t kind, char** buffer, int32_t* length) {
  *buffer = nullptr;
  *length = 0;
  static const char* const kMimes[] = {kScriptMime, kTextMime, kMarkupMime};
  // The range test comes before kind is used as an index into the table.
  if (kind < 0 || kind > 2 || g_faults.failOpen) return kResultDataMissing;
  const QMimeData* data = ClipboardData();
  const QString mime = QString::fromLatin1(kMimes[kind]);
  if (!data || !data->hasFormat(mime)) return kResultDataMissing;
  const QByteArray block = data->data(mime);
  // The lengths differ by format for text written here: "ab" as plain text gives 2, but as markup
  // 3, since BuildTextBlock stored a NUL that counts as part of the block.
  return CopyClipboardBlock(reinterpret_cast<const uint8_t*>(block.constData()), static_cast<size_t>(block.size()),
                            buffer, length);
}

ResultCode UpdatePasteAvailability() {
  const QMimeData* data = ClipboardData();
  // With no clipboard data every test made through this is false, so those paste flags are turned
  // off.
  auto has = [data](const char* mime) { return data && data->hasFormat(QString::fromLatin1(mime)); };
  entries::UpdateClipboardFlags(has(kScriptMime) ? 1 : 0, has(kTextMime) ? 1 : 0, has(kMarkupMime) ? 1 : 0,
                                MimeDataHasPicture(data) ? 1 : 0);
  return kResultOk;
}

// With a null source a single picture is treated like any other copy, and the rectangle is drawn
// if a picture is wanted.
void SetPictureClipboardSource(PictureClipboardSource source) { g_pictureSource = source; }
// The plan stays in force for all later calls until another one is set.
void SetClipboardFaults(const ClipboardFaultPlan& plan) { g_faults = plan; }

}  // namespace winport
