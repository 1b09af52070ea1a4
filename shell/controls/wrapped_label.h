// WrappedLabel: a plain text (no mnemonics, no mark-up) laid out in lines
// no wider than a limit, broken at word boundaries and, where a word is
// wider than a line, anywhere inside it, so nothing is cut. Its size hint is
// the text's own width (up to the limit) by the height of its lines.
#pragma once

#include <QString>
#include <QWidget>

class WrappedLabel : public QWidget {
  Q_OBJECT

 public:
  explicit WrappedLabel(const QString& text = QString(), QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString Text() const { return text_; }

  /* The widest line, in pixels. */
  void SetMaximumLineWidth(int width);
  int MaximumLineWidth() const { return maxLineWidth_; }

  /* The lines the text takes at the width. */
  int LineCount(int width) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  /* Lays the text out at the width: its height, and with lines the number of lines. */
  int Layout(int width, int* lines, class QPainter* painter = nullptr) const;

  QString text_;
  int maxLineWidth_ = 320;
};
