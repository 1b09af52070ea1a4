#include "platform/dc_objects.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/raster_dc.h"
#include "platform/raster_dc_qt.h"

namespace {

// A handle is (generation << 20) | (index + 1); a slot's generation rises
// each time it is freed, so an old handle never names a newer object.
constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;

struct Slot {
  int32_t type = kDcObjectNone;
  uint32_t generation = 1;
  bool stock = false;
  PenInfo pen{};
  BrushInfo brush{};
  std::shared_ptr<const FontData> font;
  std::unique_ptr<BitmapData> bitmap;
};

struct Table {
  std::vector<Slot> entries;
  std::vector<uint32_t> freeEntries;
  DcObject stock[22] = {};
  int32_t live = 0;
};

Table& TheTable() {
  static Table table;
  return table;
}

DcFaultPlan g_faults;

bool TakeFault(int32_t* counter) {
  if (*counter == 0) return false;
  if (*counter > 0) --*counter;
  return true;
}

DcObject HandleOf(uint32_t index, uint32_t generation) {
  return (generation << kIndexBits) | (index + 1);
}

Slot* Lookup(DcObject object) {
  Table& t = TheTable();
  uint32_t index = (object & kIndexMask);
  if (index == 0 || index > t.entries.size()) return nullptr;
  Slot& s = t.entries[index - 1];
  if (s.type == kDcObjectNone || s.generation != (object >> kIndexBits)) return nullptr;
  return &s;
}

/*
** Makes a free slot live as an object of the type and returns it, with its
** handle in *handle; null when the table is full. The caller fills the one
** field its type uses: a freed slot holds no font and no bitmap, and its
** pen and brush fields are read only through a handle of their type, so
** nothing heavy is built, moved or destroyed for a pen or a brush.
*/
Slot* Claim(int32_t type, bool stock, DcObject* handle) {
  Table& t = TheTable();
  uint32_t index;
  if (!t.freeEntries.empty()) {
    index = t.freeEntries.back();
    t.freeEntries.pop_back();
  } else {
    if (t.entries.size() >= kIndexMask - 1) return nullptr;
    index = static_cast<uint32_t>(t.entries.size());
    t.entries.emplace_back();
  }
  Slot& s = t.entries[index];
  s.type = type;
  s.stock = stock;
  if (!stock) ++t.live;
  *handle = HandleOf(index, s.generation);
  return &s;
}

// The family the description asks for when it names no face (or names one
// that fontconfig does not know).
QString GenericFamily(uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case kFamilyRoman:
      return QStringLiteral("Serif");
    case kFamilyModern:
      return QStringLiteral("Monospace");
    default:
      return QStringLiteral("Sans Serif");
  }
}

QFont::StyleHint HintOf(uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case kFamilyRoman:
      return QFont::Serif;
    case kFamilyModern:
      return QFont::Monospace;
    case kFamilyDecorative:
      return QFont::Decorative;
    case kFamilyScript:
      return QFont::Cursive;
    default:
      return QFont::SansSerif;
  }
}

bool FamilyInstalled(const QString& family) {
  static const QStringList families = QFontDatabase::families();
  return families.contains(family, Qt::CaseInsensitive);
}

QFont BaseFont(const DcLogFont& lf) {
  QString face = QString::fromUtf8(lf.faceName, static_cast<qsizetype>(strnlen(lf.faceName, sizeof lf.faceName)));
  QFont f;
  if (lf.charSet == kCharsetSymbol) {
    // Symbol codes are drawn as their Unicode characters: use the face when it
    // exists, else a face that covers the mathematical symbols.
    f.setFamily(!face.isEmpty() && FamilyInstalled(face) ? face : QStringLiteral("DejaVu Sans"));
  } else {
    // The program's Chinese texts are Simplified Chinese: name that face as
    // the fallback so that its glyph forms are used, not another region's.
    f.setFamilies({face.isEmpty() ? GenericFamily(lf.pitchAndFamily) : face,
                   QStringLiteral("Noto Sans CJK SC")});
  }
  f.setStyleHint(HintOf(lf.pitchAndFamily));
  int32_t weight = lf.weight <= 0 ? 400 : std::clamp(lf.weight, 1, 1000);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(lf.italic != 0);
  f.setUnderline(lf.underline != 0);
  f.setStrikeOut(lf.strikeOut != 0);
  f.setKerning(false);
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

}  // namespace

namespace {

// Font data made last, newest first: a label or a caption drawn again finds
// its font here instead of building the face and its metrics anew.
constexpr size_t kRecentFonts = 16;
std::vector<std::shared_ptr<const FontData>> g_recentFonts;

/* The description with the bytes after the face name's NUL cleared, so that equal fonts compare equal. */
DcLogFont FontKey(const DcLogFont& lf) {
  DcLogFont key = lf;
  size_t n = strnlen(key.faceName, sizeof key.faceName);
  std::memset(key.faceName + n, 0, sizeof key.faceName - n);
  return key;
}

std::shared_ptr<const FontData> BuildFontData(const DcLogFont& lf);

}  // namespace

std::shared_ptr<const FontData> dc_objects::MakeFontData(const DcLogFont& lf) {
  static_assert(std::has_unique_object_representations_v<DcLogFont>, "font descriptions compare as bytes");
  DcLogFont key = FontKey(lf);
  for (size_t i = 0; i < g_recentFonts.size(); ++i) {
    if (std::memcmp(&g_recentFonts[i]->logFont, &key, sizeof key) != 0) continue;
    // To the front, the others kept in order (nothing moves for the font made or found last).
    const auto at = g_recentFonts.begin() + static_cast<std::ptrdiff_t>(i);
    std::rotate(g_recentFonts.begin(), at, at + 1);
    return g_recentFonts.front();
  }
  std::shared_ptr<const FontData> made = BuildFontData(key);
  if (g_recentFonts.size() >= kRecentFonts) g_recentFonts.pop_back();
  g_recentFonts.insert(g_recentFonts.begin(), made);
  return made;
}

namespace {

std::shared_ptr<const FontData> BuildFontData(const DcLogFont& lf) {
  auto data = std::make_shared<FontData>();
  data->logFont = lf;
  QFont f = BaseFont(lf);
  int32_t px;
  if (lf.height < 0) {
    px = -lf.height;
  } else if (lf.height > 0) {
    // A cell height: scale from the cell of a 100-pixel em.
    QFont probe = f;
    probe.setPixelSize(100);
    QFontMetrics m(probe);
    int cell = std::max(1, m.ascent() + m.descent());
    px = std::max(1, static_cast<int32_t>(std::lround(lf.height * 100.0 / cell)));
  } else {
    px = 13;
  }
  px = std::clamp(px, 1, 32767);
  f.setPixelSize(px);
  if (lf.width > 0) {
    int natural = QFontMetrics(f).averageCharWidth();
    if (natural > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(lf.width * 100.0 / natural)), 1, 4000));
  }
  data->font = f;
  data->pixelSize = px;
  data->qtMetrics.emplace(f);
  const QFontMetrics& m = *data->qtMetrics;
  DcTextMetrics& tm = data->metrics;
  tm.ascent = m.ascent();
  tm.descent = m.descent();
  tm.height = tm.ascent + tm.descent;
  tm.internalLeading = std::max(0, tm.height - px);
  tm.externalLeading = std::max(0, m.leading());
  tm.aveCharWidth = m.averageCharWidth();
  tm.maxCharWidth = m.maxWidth();
  tm.weight = lf.weight <= 0 ? 400 : lf.weight;
  tm.overhang = 0;
  tm.italic = lf.italic;
  tm.underlined = lf.underline;
  tm.charSet = lf.charSet;
  tm.pitchAndFamily = lf.pitchAndFamily;
  return data;
}

}  // namespace

int32_t dc_objects::TextAdvance(const FontData& font, const QString& text) {
  // Bounded: a font that measured this many texts starts afresh.
  constexpr qsizetype kAdvances = 4096;
  auto found = font.advances.constFind(text);
  if (found != font.advances.constEnd()) return *found;
  int32_t advance = font.qtMetrics ? font.qtMetrics->horizontalAdvance(text) : QFontMetrics(font.font).horizontalAdvance(text);
  if (font.advances.size() >= kAdvances) font.advances.clear();
  font.advances.insert(QString(text.constData(), text.size()), advance);  // a copy: the caller's text may be a buffer
  return advance;
}

namespace {

/*
** The pixels a line's glyphs change when drawn with its top-left corner on
** a whole pixel, found by drawing them once: light on black into an image
** of the targets' format, where a glyph pixel of any coverage comes out
** above black (blended linearly or through a gamma table alike). The
** glyphs' fractional offsets from that corner are the same wherever the
** line is drawn, and so are their pixels.
*/
QRect InkOf(const FontData::Shaped& shaped, const DcTextMetrics& metrics, qreal width) {
  if (shaped.runs.isEmpty()) return {};
  const int margin = 2 * std::max(metrics.height, 1) + 4;
  const int w = static_cast<int>(std::ceil(width)) + 2 * margin, h = metrics.height + 2 * margin;
  if (w > 32767 || h > 32767) return QRect(-margin, -margin, w, h);  // never inside a clip: always clipped
  const QPointF origin(margin, margin + metrics.ascent - shaped.ascent);
  QImage scratch(w, h, QImage::Format_RGB32);
  scratch.fill(0xFF000000u);
  QPainter painter(&scratch);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setPen(QColor(Qt::white));
  for (const QGlyphRun& run : shaped.runs) painter.drawGlyphRun(origin, run);
  painter.end();
  int left = w, top = h, right = 0, bottom = 0;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(scratch.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      if (row[x] == 0xFF000000u) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (right <= left) return {};
  // Ink reaching the scratch's border may go on past it: such a line is
  // taken to reach out of every clip.
  if (left == 0 || top == 0 || right == w || bottom == h) return QRect(-w, -h, 3 * w, 3 * h);
  return QRect(left - margin, top - margin, right - left, bottom - top);
}

}  // namespace

const FontData::Shaped& dc_objects::ShapedText(const FontData& font, const QString& text) {
  constexpr qsizetype kShaped = 2048;
  if (font.shapedUnder != QCoreApplication::instance()) {
    font.shaped.clear();
    font.shapedUnder = QCoreApplication::instance();
  }
  auto found = font.shaped.constFind(text);
  if (found != font.shaped.constEnd()) return *found;
  QTextLayout layout(text, font.font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  FontData::Shaped shaped{layout.glyphRuns(), line.isValid() ? line.ascent() : 0, {}};
  shaped.ink = InkOf(shaped, font.metrics, line.isValid() ? line.naturalTextWidth() : 0);
  if (font.shaped.size() >= kShaped) font.shaped.clear();
  return *font.shaped.insert(QString(text.constData(), text.size()), std::move(shaped));
}

namespace {

// The stock objects, made on first use.
void MakeStock() {
  Table& t = TheTable();
  if (t.stock[kStockWhiteBrush] != 0) return;
  // A stock slot claimed and filled by fill(slot); 0 when the table is full.
  auto make = [](int32_t type, auto fill) {
    DcObject made = 0;
    if (Slot* s = Claim(type, true, &made)) fill(s);
    return made;
  };
  auto brush = [&make](DcColor c, int32_t style) {
    return make(kDcObjectBrush, [&](Slot* s) { s->brush = {style, c, 0, {}}; });
  };
  auto pen = [&make](DcColor c, int32_t style) {
    return make(kDcObjectPen, [&](Slot* s) { s->pen = {style, 0, c}; });
  };
  auto font = [&make](int32_t height, int32_t weight) {
    DcLogFont lf{};
    lf.height = height;
    lf.weight = weight;
    lf.charSet = kCharsetDefault;
    lf.pitchAndFamily = kPitchVariable | kFamilySwiss;
    return make(kDcObjectFont, [&](Slot* s) { s->font = dc_objects::MakeFontData(lf); });
  };
  t.stock[kStockWhiteBrush] = brush(DcRgb(255, 255, 255), kBrushSolid);
  t.stock[kStockLightGrayBrush] = brush(DcRgb(192, 192, 192), kBrushSolid);
  t.stock[kStockGrayBrush] = brush(DcRgb(128, 128, 128), kBrushSolid);
  t.stock[kStockDarkGrayBrush] = brush(DcRgb(64, 64, 64), kBrushSolid);
  t.stock[kStockBlackBrush] = brush(DcRgb(0, 0, 0), kBrushSolid);
  t.stock[kStockNullBrush] = brush(0, kBrushNull);
  t.stock[kStockWhitePen] = pen(DcRgb(255, 255, 255), kPenSolid);
  t.stock[kStockBlackPen] = pen(DcRgb(0, 0, 0), kPenSolid);
  t.stock[kStockNullPen] = pen(0, kPenNull);
  t.stock[kStockSystemFont] = font(-13, 700);
  t.stock[kStockDefaultGuiFont] = font(-11, 400);
  t.stock[kStockDefaultBitmap] = make(kDcObjectBitmap, [](Slot* s) {
    s->bitmap = std::make_unique<BitmapData>();
    s->bitmap->image = QImage(1, 1, QImage::Format_RGB32);
    s->bitmap->image.fill(0xFFFFFFFF);
  });
}

}  // namespace

DcObject dc_objects::Stock(int32_t which) {
  MakeStock();
  if (which < 0 || which >= static_cast<int32_t>(std::size(TheTable().stock))) return 0;
  return TheTable().stock[which];
}

DcObject dc_objects::NewPen(const PenInfo& info) {
  if (TakeFault(&g_faults.failObjects)) return 0;
  DcObject handle = 0;
  Slot* s = Claim(kDcObjectPen, false, &handle);
  if (!s) return 0;
  s->pen = info;
  if (s->pen.style < kPenSolid || s->pen.style > kPenInsideFrame) s->pen.style = kPenSolid;
  if (s->pen.width < 0) s->pen.width = 0;
  return handle;
}

DcObject dc_objects::NewBrush(const BrushInfo& info) {
  if (TakeFault(&g_faults.failObjects)) return 0;
  DcObject handle = 0;
  Slot* s = Claim(kDcObjectBrush, false, &handle);
  if (!s) return 0;
  s->brush = info;
  return handle;
}

DcObject dc_objects::NewFont(const DcLogFont& logFont) {
  if (TakeFault(&g_faults.failObjects)) return 0;
  std::shared_ptr<const FontData> font = MakeFontData(logFont);
  DcObject handle = 0;
  Slot* s = Claim(kDcObjectFont, false, &handle);
  if (!s) return 0;
  s->font = std::move(font);
  return handle;
}

DcObject dc_objects::NewBitmap(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
  if (TakeFault(&g_faults.failBitmaps)) return 0;
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return 0;
  image.fill(0xFF000000);
  auto bitmap = std::make_unique<BitmapData>();
  bitmap->image = std::move(image);
  DcObject handle = 0;
  Slot* s = Claim(kDcObjectBitmap, false, &handle);
  if (!s) return 0;
  s->bitmap = std::move(bitmap);
  return handle;
}

bool dc_objects::Delete(DcObject object) {
  Slot* s = Lookup(object);
  if (!s) return false;
  if (s->stock) return true;
  if (s->type == kDcObjectBitmap && s->bitmap->selectedInto) return false;
  Table& t = TheTable();
  uint32_t index = (object & kIndexMask) - 1;
  uint32_t generation = s->generation + 1;
  if (generation >= (1u << (32 - kIndexBits))) generation = 1;
  // Only a font or a bitmap holds anything to free; a pen or a brush is plain values.
  if (s->font) s->font.reset();
  if (s->bitmap) s->bitmap.reset();
  s->type = kDcObjectNone;
  s->generation = generation;
  t.freeEntries.push_back(index);
  --t.live;
  return true;
}

int32_t dc_objects::Type(DcObject object) {
  Slot* s = Lookup(object);
  return s ? s->type : kDcObjectNone;
}

bool dc_objects::IsStock(DcObject object) {
  Slot* s = Lookup(object);
  return s && s->stock;
}

const PenInfo* dc_objects::Pen(DcObject object) {
  Slot* s = Lookup(object);
  return s && s->type == kDcObjectPen ? &s->pen : nullptr;
}

const BrushInfo* dc_objects::Brush(DcObject object) {
  Slot* s = Lookup(object);
  return s && s->type == kDcObjectBrush ? &s->brush : nullptr;
}

int32_t dc_objects::PenOrBrush(DcObject object, const PenInfo** pen, const BrushInfo** brush) {
  Slot* s = Lookup(object);
  if (!s) return kDcObjectNone;
  if (s->type == kDcObjectPen) *pen = &s->pen;
  if (s->type == kDcObjectBrush) *brush = &s->brush;
  return s->type;
}

std::shared_ptr<const FontData> dc_objects::Font(DcObject object) {
  Slot* s = Lookup(object);
  return s && s->type == kDcObjectFont ? s->font : nullptr;
}

BitmapData* dc_objects::Bitmap(DcObject object) {
  Slot* s = Lookup(object);
  return s && s->type == kDcObjectBitmap ? s->bitmap.get() : nullptr;
}

void dc_objects::EndBitmapPainter(BitmapData* bitmap) {
  if (KeptPainter* p = std::exchange(bitmap->painter, nullptr)) p->EndPainting();
}

bool dc_objects::AllowObject() { return !TakeFault(&g_faults.failObjects); }

bool dc_objects::AllowMemoryDc() { return !TakeFault(&g_faults.failMemoryDcs); }

void SetDcFaultPlan(const DcFaultPlan& plan) { g_faults = plan; }
DcFaultPlan CurrentDcFaultPlan() { return g_faults; }

int32_t LiveDrawObjects() { return TheTable().live; }

DcPixels BitmapPixels(DcObject bitmap) {
  BitmapData* b = dc_objects::Bitmap(bitmap);
  if (!b) return {};
  dc_objects::EndBitmapPainter(b);
  QImage& img = b->image;
  return {reinterpret_cast<uint32_t*>(img.bits()), img.width(), img.height(),
          static_cast<int32_t>(img.bytesPerLine() / 4)};
}
