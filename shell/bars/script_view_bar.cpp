#include "shell/bars/script_view_bar.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/string_lists.h"
#include "core/base/text_style.h"
#include "core/model/sketch.h"
#include "core/services/ui_services.h"
#include "interact/tools/custom_tools.h"
#include "interact/tools/tool_use/script_rows.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/bars/script_print.h"
#include "shell/bars/script_step_list.h"
#include "shell/controls/markup_painting.h"
#include "text/markup/markup_node.h"
#include "winport/color_chooser.h"
#include "winport/color_model.h"
#include "winport/file_commands.h"
#include "winport/menu_builder_qt.h"
#include "winport/resource_strings.h"
#include "winport/shell_services.h"

namespace {

constexpr int32_t kListFontPoints = 9;
constexpr int32_t kWidthMargin = 20;    // the list's horizontal extent beyond the widest row
constexpr int32_t kPenX = 10;           // where a row's text begins
constexpr int32_t kBaselineRise = 6;    // the baseline above a row's bottom
constexpr int32_t kSplitterGap = 2;     // between the comment and the list
constexpr int32_t kPromptSize = 256;
constexpr int32_t kDockStretch = 32767;
constexpr QSize kTemplateSize(200, 330);  // dialog template 259 in pixels

// The marks of rows: done rows are ANDed with light blue, the waiting row gets a light-red bracket.
constexpr QRgb kDoneMask = qRgb(153, 204, 255);
const QColor kWaitingColour(255, 128, 128);
constexpr int kWaitingPen = 3;

// The context menu's items of string list 1.
constexpr int kMenuList = 1;
constexpr int kLineItems[] = {138, 139, 140};  // dashed, thin, thick
constexpr int kTraceItem = 63;
constexpr int kPropertiesItem = 133;
constexpr int kOtherColourItem = 156;

const char kHelpText[] =
    "通过选择一个自定义工具来显示它的脚本。\n\n当显示一个脚本时--\n\n双击步骤或条件可以改变它的属性。\n\n"
    "上下托动步骤可以改变顺序。\n\n右键点击可以打开上下文菜单。\n\n为工具输入注释。";
const char kNoToolComment[] = "Create or choose a custom tool.";

QString ListText(int item) { return QString::fromUtf8(ListString(kMenuList, item).data()); }

QAction* AddItem(QMenu* menu, const QString& text, int32_t id, bool checkable = false, bool checked = false) {
  QAction* a = menu->addAction(text);
  a->setData(id);
  a->setCheckable(checkable);
  a->setChecked(checked);
  return a;
}

/* The row's tree measured on a port in the list's style (bold when marked); null for no text. */
MarkupNode* RowText(int32_t row, int32_t* kind, int32_t* mark) {
  *kind = *mark = 0;
  return GetScriptRowText(row, kind, mark);
}

}  // namespace

// --- Creation ---------------------------------------------------------------------------

/*
** The bar from template 259: the comment over the step list (a splitter
** between them that keeps the comment 18 and the list 36 pixels high at
** least), the prompt or the Apply controls below, the help text in their
** place while no tool is shown. The list font is 9-point Arial (the face
** the system puts for it).
*/
CScriptViewBar::CScriptViewBar(QWidget* parent) : QDockWidget(parent) {
  SetControlId(this, kScriptViewBarId);
  setWindowTitle(QString::fromUtf8(winport::ResourceString(winport::kStringScriptViewTitle)));
  setAllowedAreas(Qt::NoDockWidgetArea);
  templateSize_ = referenceSize_ = dockedSize_ = floatingSize_ = kTemplateSize;
  QFont arial(QStringLiteral("Arial"), kListFontPoints);
  arial.setStyleHint(QFont::SansSerif);
  listFont_ = QFont(QFontInfo(arial).family(), kListFontPoints);

  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(4);
  splitter_ = new QSplitter(Qt::Vertical, content_);
  splitter_->setHandleWidth(kSplitterGap);
  splitter_->setChildrenCollapsible(false);
  comment_ = new QPlainTextEdit(splitter_);
  SetControlId(comment_, kScriptComment);
  comment_->setMinimumHeight(kCommentMinHeight);
  list_ = new CScriptStepListBox(this, splitter_);
  SetControlId(list_, kScriptStepList);
  list_->setMinimumHeight(kStepListMinHeight);
  list_->setFont(listFont_);
  splitter_->addWidget(comment_);
  splitter_->addWidget(list_);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({60, 200});
  splitter_->handle(1)->setCursor(Qt::SizeVerCursor);
  column->addWidget(splitter_, 1);

  status_ = new QLabel(content_);
  SetControlId(status_, kScriptStatus);
  status_->setWordWrap(true);
  column->addWidget(status_);
  auto* apply = new QHBoxLayout;
  applyLabel_ = new QLabel(QStringLiteral("应用:"), content_);
  SetControlId(applyLabel_, kScriptApplyLabel);
  next_ = new QPushButton(QStringLiteral("下一步骤"), content_);
  SetControlId(next_, kScriptNextStep);
  all_ = new QPushButton(QStringLiteral("所有步骤"), content_);
  SetControlId(all_, kScriptAllSteps);
  for (QPushButton* b : {next_, all_}) b->setFocusPolicy(Qt::NoFocus);
  apply->addWidget(applyLabel_);
  apply->addWidget(next_);
  apply->addWidget(all_);
  apply->addStretch(1);
  column->addLayout(apply);
  help_ = new QLabel(QString::fromUtf8(kHelpText), content_);
  SetControlId(help_, kScriptHelpText);
  help_->setWordWrap(true);
  help_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  column->addWidget(help_, 1);
  setWidget(content_);
  resize(kTemplateSize);

  connect(next_, &QPushButton::clicked, this, &CScriptViewBar::OnNextStep);
  connect(all_, &QPushButton::clicked, this, &CScriptViewBar::OnAllSteps);
  connect(comment_, &QPlainTextEdit::textChanged, this, &CScriptViewBar::OnCommentChanged);
  connect(this, &QDockWidget::visibilityChanged, this, &CScriptViewBar::OnVisibilityChanged);
  ShowTool(0, nullptr);
  scriptPrinter_ = std::make_unique<ScriptPrint>();
  winport::SetScriptViewHost(this);
}

CScriptViewBar::~CScriptViewBar() {
  if (winport::InstalledScriptViewHost() == this) winport::SetScriptViewHost(nullptr);
}

// --- What the engine shows ---------------------------------------------------------------

/*
** A tool's rows and comment, or (n = 0) the help text; a bar that showed a
** tool and now shows none is hidden. Rows are measured and drawn with the
** front page of this moment current.
*/
void CScriptViewBar::ShowTool(int32_t stepCount, const char* comment) {
  const bool hadTool = stepCount_ > 0 && stepCount == 0;
  page_ = stepCount > 0 ? FrontPage() : nullptr;
  SetStepCount(stepCount);
  if (stepCount > 0) SetCommentText(QString::fromUtf8(comment ? comment : ""));
  ShowScriptControls(stepCount > 0);
  widest_ = 0;
  if (hadTool) {
    ShowScriptView(0);
  } else {
    update();
  }
}

/* The list gets n empty rows; with none the comment asks for a tool. */
void CScriptViewBar::SetStepCount(int32_t stepCount) {
  stepCount_ = std::max(stepCount, 0);
  list_->clear();
  for (int32_t i = 0; i < stepCount_; ++i) list_->addItem(new QListWidgetItem);
  if (stepCount_ == 0) SetCommentText(QString::fromLatin1(kNoToolComment));
  list_->viewport()->update();
}

void CScriptViewBar::ShowScriptControls(bool show) {
  for (QWidget* w : {static_cast<QWidget*>(status_), static_cast<QWidget*>(applyLabel_),
                     static_cast<QWidget*>(next_), static_cast<QWidget*>(all_),
                     static_cast<QWidget*>(splitter_)}) {
    w->setVisible(show);
  }
  help_->setVisible(!show);
  if (show) UpdateStepButtons();
}

/*
** The engine's step prompt: while Apply is not possible the prompt shows in
** place of the Apply controls. While no tool is shown all of them stay
** hidden behind the help text.
*/
void CScriptViewBar::UpdateStepButtons() {
  if (stepCount_ == 0) {
    for (QWidget* w : {static_cast<QWidget*>(status_), static_cast<QWidget*>(applyLabel_),
                       static_cast<QWidget*>(next_), static_cast<QWidget*>(all_)}) {
      w->hide();
    }
    return;
  }
  char prompt[kPromptSize] = {};
  bool apply = false;
  {
    ScopedCurrentPage front(FrontPage());
    GetToolStepPrompt(prompt, sizeof prompt, &apply);
  }
  status_->setText(QString::fromUtf8(prompt));
  status_->setVisible(!apply);
  for (QWidget* w : {static_cast<QWidget*>(applyLabel_), static_cast<QWidget*>(next_),
                     static_cast<QWidget*>(all_)}) {
    w->setVisible(apply);
  }
  update();
}

void CScriptViewBar::ScrollToStep(int32_t n) { list_->ScrollToStep(n); }

/* The rows are measured again (their texts may have changed) and drawn. */
void CScriptViewBar::RepaintList() {
  list_->doItemsLayout();
  list_->viewport()->update();
}

std::string CScriptViewBar::Comment() const { return comment_->toPlainText().toStdString(); }

void CScriptViewBar::SetCommentText(const QString& text) {
  if (comment_->toPlainText() == text) return;
  settingComment_ = true;
  comment_->setPlainText(text);
  settingComment_ = false;
}

/* The user's edit of the comment changes the tool's document. */
void CScriptViewBar::OnCommentChanged() {
  if (settingComment_ || stepCount_ == 0) return;
  ScopedCurrentPage front(FrontPage());
  MarkToolDocumentChanged();
}

void CScriptViewBar::MarkRow(int32_t row, bool on) {
  markedRow_ = on ? row : 0;
  list_->viewport()->repaint();
}

/* Hiding the bar ends a tool application in progress, keeping what it made. */
void CScriptViewBar::OnVisibilityChanged(bool visible) {
  if (visible) return;
  ScopedCurrentPage front(FrontPage());
  CancelToolUse();
}

void CScriptViewBar::OnNextStep() {
  if (!FrontPage()) return;
  ScopedCurrentPage front(FrontPage());
  ApplyToolSteps(false);
}

void CScriptViewBar::OnAllSteps() {
  if (!FrontPage()) return;
  ScopedCurrentPage front(FrontPage());
  ApplyToolSteps(true);
}

// --- Layout -----------------------------------------------------------------------------------

QSize CScriptViewBar::CalcDynamicLayout(int32_t length, uint32_t mode) {
  QSize size;
  if (mode & (kLayoutHorizontalDock | kLayoutVerticalDock)) {
    if (mode & kLayoutStretch) {
      size = (mode & kLayoutHorizontal) ? QSize(kDockStretch, dockedSize_.height())
                                        : QSize(dockedSize_.width(), kDockStretch);
    } else {
      size = dockedSize_;
    }
  } else if (mode & kLayoutRecentWidth) {
    size = floatingSize_;
  } else if (mode & kLayoutLengthIsHeight) {
    floatingSize_.setHeight(std::max(length, templateSize_.height()));
    size = floatingSize_;
  } else {
    floatingSize_.setWidth(std::max(length, templateSize_.width()));
    size = floatingSize_;
  }
  referenceSize_ = size;
  return size;
}

/* The floating frame's new size is the floating size, never below the template's. */
void CScriptViewBar::resizeEvent(QResizeEvent* event) {
  QDockWidget::resizeEvent(event);
  CalcDynamicLayout(width(), kLayoutHorizontal | kLayoutCommit);
  CalcDynamicLayout(height(), kLayoutLengthIsHeight | kLayoutCommit);
}

// --- Rows -------------------------------------------------------------------------------------

/*
** Measured with the bar's page current in the list font: a separator 4 by
** 1 pixels, a text row its tree's width and the height of ScriptRowHeight.
** A row wider than any before widens the list's extent to it + 20.
*/
QSize CScriptViewBar::MeasureRow(int32_t item) {
  ScopedCurrentPage current(page_);
  int32_t kind = 0, mark = 0;
  MarkupNode* tree = RowText(item + 1, &kind, &mark);
  if (kind == 1 || kind == 2 || !tree) {
    if (tree) FreeMarkupNode(tree);
    return QSize(1, ScriptRowHeight(kind, 0));
  }
  MarkupCanvas canvas(QSize(1, 1), Qt::white);
  TextContext context{canvas.Port(), ControlTextStyle(listFont_), 0, 0};
  MeasureMarkup(tree, &context);
  const int32_t width = tree->width;
  const int32_t height = ScriptRowHeight(kind, tree->ascent + tree->descent);
  FreeMarkupNode(tree);
  if (width > widest_) widest_ = width;
  return QSize(width + kWidthMargin, height);
}

void CScriptViewBar::DrawRow(QPainter* painter, const QRect& rect, int32_t item) {
  if (item < 0 || rect.isEmpty()) return;
  ScopedCurrentPage current(page_);
  int32_t kind = 0, mark = 0;
  MarkupNode* tree = RowText(item + 1, &kind, &mark);
  const QColor window = list_->palette().color(QPalette::Base);
  if (kind == 1 || kind == 2) {
    if (tree) FreeMarkupNode(tree);
    painter->fillRect(rect, window);
    QPen pen(Qt::black, 1, kind == 2 ? Qt::SolidLine : Qt::DotLine);
    painter->setPen(pen);
    painter->drawLine(rect.left(), rect.top() + 2, rect.right(), rect.top() + 2);
    return;
  }
  MarkupCanvas canvas(rect.size(), window);
  if (tree) {
    TextContext context{canvas.Port(), ControlTextStyle(listFont_), kPenX, rect.height() - kBaselineRise};
    if (item + 1 == markedRow_) context.style.bold = kStyleOn;
    MeasureMarkup(tree, &context);
    DrawMarkup(tree, &context);
    FreeMarkupNode(tree);
  }
  QImage image = canvas.Image();
  if (mark == kRowDone) {
    QPainter mask(&image);
    mask.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    mask.fillRect(image.rect(), QColor(kDoneMask));
  } else if (mark == kRowNext) {
    QPainter bracket(&image);
    QPen pen(kWaitingColour, kWaitingPen, Qt::SolidLine, Qt::FlatCap);
    bracket.setPen(pen);
    const int top = 1, bottom = image.height() - 2, right = image.width() - 1;
    bracket.drawLine(0, top, right, top);
    bracket.drawLine(0, bottom, right, bottom);
    bracket.drawLine(1, top, 1, bottom);
  }
  painter->drawImage(rect.topLeft(), image);
}

/*
** A right press on a row with an object: the entries the object allows
** (line width, colour, trace, properties), then Page Setup and Print; the
** row is marked while the menu is open, and the colour menus mark the
** object's colour. A choice that changes the object marks the tool's
** document changed.
*/
void CScriptViewBar::RowContextMenu(int32_t item, QPoint screenPos) {
  ScopedCurrentPage front(FrontPage());
  bool reorderable = false;
  SketchObject* object = ScriptRowCanReorder(item + 1, &reorderable);
  if (!object) return;
  const ScriptRowMenu allowed = ScriptRowMenuState(object);
  MarkRow(item + 1, true);
  QMenu menu(this);
  bool any = false;
  if (allowed.lineStyle) {
    QMenu* widths = menu.addMenu(QStringLiteral("Line &Width"));
    for (int32_t style = 0; style < 3; ++style) {
      AddItem(widths, ListText(kLineItems[style]), kScriptMenuLineDashed + style, true, object->lineStyle == style);
    }
    any = true;
  }
  ColorRef previousMark = 0;
  const bool hadMark = winport::ColorMenuMark(&previousMark);
  if (allowed.colour) {
    QMenu* colours = menu.addMenu(QStringLiteral("&Color"));
    const ColorRef mark = static_cast<ColorRef>(object->colour);
    SetColorMenuMark(&mark);
    winport::AddColourItems(colours);
    colours->addSeparator();
    AddItem(colours, ListText(kOtherColourItem), kScriptMenuOtherColour);
    any = true;
  }
  if (allowed.trace) {
    AddItem(&menu, ListText(kTraceItem), kScriptMenuTrace, true, object->trace != 0);
    any = true;
  }
  if (allowed.properties) {
    AddItem(&menu, ListText(kPropertiesItem), kScriptMenuProperties);
    menu.addSeparator();
  } else if (any) {
    menu.addSeparator();
  }
  AddItem(&menu, QStringLiteral("Page &Setup..."), kScriptMenuPageSetup);
  AddItem(&menu, QStringLiteral("&Print..."), kScriptMenuPrint);
  QAction* chosen = RunPopupMenu(&menu, screenPos);
  SetColorMenuMark(hadMark ? &previousMark : nullptr);
  const int32_t id = chosen ? chosen->data().toInt() : 0;
  ColorRef colour = 0;
  if (winport::CustomColorForMenuId(id, &colour)) {
    if (static_cast<ColorRef>(object->colour) != colour) {
      object->colour = static_cast<int32_t>(colour);
      MarkToolDocumentChanged();
    }
  } else if (id >= kScriptMenuLineDashed && id <= kScriptMenuLineThick) {
    if (object->lineStyle != id - kScriptMenuLineDashed) {
      object->lineStyle = id - kScriptMenuLineDashed;
      MarkToolDocumentChanged();
    }
  } else if (id == kScriptMenuOtherColour) {
    colour = static_cast<ColorRef>(object->colour);
    if (winport::ChooseColorDialog(&colour)) {
      object->colour = static_cast<int32_t>(colour);
      MarkToolDocumentChanged();
    }
  } else if (id == kScriptMenuTrace) {
    object->trace = object->trace ? 0 : 1;
    MarkToolDocumentChanged();
  } else if (id == kScriptMenuProperties) {
    OpenScriptObjectProperties(object);
  } else if (id == kScriptMenuPageSetup) {
    winport::RunFrameCommand(winport::kFilePrintSetup);
  } else if (id == kScriptMenuPrint) {
    PrintScript();
  }
  MarkRow(item + 1, false);
}

// --- Printing ---------------------------------------------------------------------------------

/*
** The script printer gets the bar's row count, the comment field's text and
** the current tool's name followed by " Tool" as its title, then runs the
** print command.
*/
void CScriptViewBar::PrintScript() {
  if (!scriptPrinter_) return;
  scriptPrinter_->SetStepCount(stepCount_);
  scriptPrinter_->SetComment(comment_->toPlainText());
  QString name;
  {
    ScopedCurrentPage front(FrontPage());
    Sketch* tool = GetCurrentToolSketch(nullptr);
    if (tool && tool->name) name = QString::fromUtf8(tool->name);
  }
  scriptPrinter_->SetTitle(name + QStringLiteral(" Tool"));
  ScopedCurrentPage current(page_);
  scriptPrinter_->OnFilePrint(this);
}
