/*
 * Feeds the toolkit's font database to the table builder and makes toolkit fonts from text styles.
 * Each font starts as the request the table fills in; CreateFontFromSpec then carries that request
 * over to a QFont, and the symbol font takes the same path after its font number is exchanged.
 */
#include "winport/font_table_qt.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <new>
#include <vector>

#include "core/base/text_style.h"
#include "platform/device_context.h"
#include "winport/font_table.h"

namespace winport {

namespace {

constexpr uint8_t kOemCharset = 255;

// pass character set   writing system the database lists
constexpr struct { uint8_t charSet; QFontDatabase::WritingSystem system; } kPasses[] = {
    {0, QFontDatabase::SimplifiedChinese},  // the code page's set, filled in below
    {kCharsetSymbol, QFontDatabase::Symbol},
    {kOemCharset, QFontDatabase::Any},
    {kCharsetDefault, QFontDatabase::Any},
};

}  // namespace

bool BuildFontTable() {
  std::vector<EnumeratedFont> fonts;
  try {
    for (const auto& pass : kPasses) {
      // The first pass takes its set from the code page (936 gives 134). A family found in several
      // passes is listed once for each; the builder merges them by name.
      uint8_t charSet = pass.system == QFontDatabase::SimplifiedChinese ? CodePageCharset(kAnsiCodePage) : pass.charSet;
      if (pass.system == QFontDatabase::Any) charSet = 0;  // a family of any system reports its Latin set
      for (const QString& family : QFontDatabase::families(pass.system)) {
        const bool fixed = QFontDatabase::isFixedPitch(family);
        const std::string name = family.toStdString();
        fonts.push_back({name, charSet, PitchAndFamilyOfName(name, fixed), 400, false,
                         QFontDatabase::isSmoothlyScalable(family) ? kFontTypeTrueType : kFontTypeRaster});
      }
    }
  } catch (const std::bad_alloc&) {
    // The builder has not been called yet, so a table built earlier stays in place.
    return false;
  }
  return BuildFontTableFrom(fonts, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString());
}

PlatformFont* CreateFontFromSpec(const TextStyle* style, FontRequest* request) {
  if (!style) return nullptr;
  auto* made = new (std::nothrow) PlatformFont;
  if (!made) return nullptr;
  TextStyleToLogFont(style, &made->request);
  const FontRequest& r = made->request;
  QFont& f = made->font;
  if (r.faceName) f.setFamily(QString::fromUtf8(r.faceName));
  // The request's height is negative for a size in pixels: -16 gives 16.
  f.setPixelSize(std::max(1, -r.height));
  f.setWeight(r.weight >= 700 ? QFont::Bold : QFont::Normal);
  f.setItalic(r.italic != 0);
  f.setUnderline(r.underline != 0);
  if (r.width > 0) {
    // Measured only once family, size, weight and slant are set, as they change it. Request 10
    // over natural width 8 gives stretch 125.
    const int natural = QFontMetrics(f).averageCharWidth();
    if (natural > 0) f.setStretch(std::clamp(r.width * 100 / natural, 1, 4000));
  }
  if (request) *request = r;
  return made;
}

PlatformFont* CreateSymbolFont(const TextStyle* style, FontRequest* request) {
  if (!style) return nullptr;
  TextStyle symbol = *style;
  // Entries count from 0, font numbers from 1; the copy keeps the caller's style unchanged.
  symbol.font = static_cast<int16_t>(g_symbolFontIndex + 1);
  return CreateFontFromSpec(&symbol, request);
}

void DeletePlatformFont(PlatformFont* font) { delete font; }

void SetTextColorTriple(DeviceContext* dc, ColorRef colour) {
  if (dc) dc->SetTextColor(colour & 0xFFFFFF);
}

}  // namespace winport
