/*
 * Creates one untitled sketch page on request, owns it until the document goes, and works out the
 * scroll extent around it.
 */
#include "shell/scribble_doc.h"

#include <algorithm>
#include <cmath>

#include "core/base/screen_rects.h"
#include "core/model/sketch.h"

namespace {

int g_untitledCount = 0;
constexpr int32_t kExtentMargin = 5;

int32_t Scaled(int32_t v, double scale) {
  // Clamped before the cast, since converting a double outside the integer's range is undefined;
  // 10 at scale 1.25 gives 13.
  return static_cast<int32_t>(std::clamp(std::floor(v * scale + 0.5), -2.0e9, 2.0e9));
}

}  // namespace

CScribbleDoc::CScribbleDoc() = default;

CScribbleDoc::~CScribbleDoc() {
  if (page_) DisposeSketch(page_);
}

bool CScribbleDoc::OnNewDocument() {
  // A repeated call keeps the page and uses up no number.
  if (page_) return true;
  page_ = NewSketch(0, nullptr);
  if (!page_) return false;
  title_ = QStringLiteral("未命名 %1").arg(++g_untitledCount);
  return true;
}

DcRect CScribbleDoc::ScrollExtent(double scaleX, double scaleY, const DcRect& client) const {
  if (!page_ || IsEmptyRect(page_->extent)) return client;
  const Rect16& e = page_->extent;
  return {Scaled(e.left, scaleX) - kExtentMargin, Scaled(e.top, scaleY) - kExtentMargin,
          Scaled(e.right, scaleX) + kExtentMargin, Scaled(e.bottom, scaleY) + kExtentMargin};
}
