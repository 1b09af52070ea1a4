#include "winport/stand_ins_qt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <string>

#include "core/model/construction_codes.h"
#include "core/model/object_kinds.h"
#include "core/model/renderer_registry.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/services/colour_values.h"
#include "core/services/display_metrics.h"
#include "kinds/graphs/plot_points.h"
#include "kinds/tables/table_commands.h"
#include "kinds/tables/tables.h"
#include "platform/dc_text_port.h"
#include "platform/draw_port.h"
#include "platform/raster_dc.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/object_text.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"
#include "winport/page_access.h"
#include "winport/ui_dialogs_qt.h"

namespace winport {

namespace {

/* Halfway between the colour and the page's window colour. */
ColorRef Dimmed(ColorRef colour) {
  const Sketch* page = CurrentPage();
  const ColorRef window = page ? page->prefs.colours.colours[kColourBackground] : kWhite;
  return Rgb(static_cast<uint8_t>((RedOf(colour) + RedOf(window)) / 2),
             static_cast<uint8_t>((GreenOf(colour) + GreenOf(window)) / 2),
             static_cast<uint8_t>((BlueOf(colour) + BlueOf(window)) / 2));
}

void Line(DeviceContext* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

void DrawTableSelectedStandIn(DrawPort* port, SketchObject* table) {
  DrawTableStandIn(port, table);
  DeviceContext* dc = port->currentDc;
  const Sketch* page = CurrentPage();
  if (!dc || !page) return;
  dc->SaveDc();
  dc->SelectObject(dc->CreatePen(kPenSolid, 1, PageSelectionColour(page)));
  const Rect16& b = table->bounds;
  const DcPoint outer[] = {{b.left - 2, b.top - 2}, {b.right + 2, b.top - 2}, {b.right + 2, b.bottom + 2},
                           {b.left - 2, b.bottom + 2}, {b.left - 2, b.top - 2}};
  dc->Polyline(outer);
  dc->RestoreDc(-1);
}

// --- The dialogs ---------------------------------------------------------------------------

/* A radio group over a choice record: one button per text, the record's value checked. */
QButtonGroup* Radios(QDialog* dialog, QVBoxLayout* layout, std::initializer_list<const char*> texts, int32_t value) {
  auto* group = new QButtonGroup(dialog);
  int32_t id = 0;
  for (const char* text : texts) {
    auto* button = new QRadioButton(QString::fromUtf8(text), dialog);
    group->addButton(button, id);
    layout->addWidget(button);
    if (id == value) button->setChecked(true);
    ++id;
  }
  return group;
}

QLineEdit* RealEdit(QDialog* dialog, double value) {
  auto* edit = new QLineEdit(QString::number(value, 'g', 12), dialog);
  return edit;
}

double RealOf(const QLineEdit* edit, double otherwise) {
  bool ok = false;
  const double v = edit->text().toDouble(&ok);
  return ok ? v : otherwise;
}

QDialogButtonBox* OkCancel(QDialog* dialog, QVBoxLayout* layout, std::function<void()> save) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, save] {
    save();
    dialog->accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  return buttons;
}

/* Plot Points: the form, the two coordinates, Plot (which plots and stays open) and Done. */
QDialog* PlotPointsDialog(void* data, FieldChangeCallback onChange, int32_t, QWidget* parent) {
  auto* fields = static_cast<PlotPointsFields*>(data);
  FieldRecord* it = fields->items;
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(QString::fromUtf8("绘制点"));
  auto* layout = new QVBoxLayout(dialog);
  QButtonGroup* form = Radios(dialog, layout, {"极坐标(&P) (r, θ)", "直角坐标(&R) (x, y)"}, it[kPlotForm].value.integer);
  auto* rows = new QFormLayout;
  QLineEdit* first = RealEdit(dialog, it[kPlotFirst].value.real);
  QLineEdit* second = RealEdit(dialog, it[kPlotSecond].value.real);
  first->setObjectName(QStringLiteral("first"));
  second->setObjectName(QStringLiteral("second"));
  rows->addRow(QStringLiteral("1:"), first);
  rows->addRow(QStringLiteral("2:"), second);
  layout->addLayout(rows);
  auto load = [=] {
    form->button(it[kPlotForm].value.integer == kPlotRectangular ? 1 : 0)->setChecked(true);
    first->setText(QString::number(it[kPlotFirst].value.real, 'g', 12));
    second->setText(QString::number(it[kPlotSecond].value.real, 'g', 12));
  };
  auto save = [=] {
    it[kPlotForm].value.integer = form->checkedId() == 1 ? kPlotRectangular : kPlotPolar;
    it[kPlotFirst].value.real = RealOf(first, it[kPlotFirst].value.real);
    it[kPlotSecond].value.real = RealOf(second, it[kPlotSecond].value.real);
  };
  QObject::connect(form, &QButtonGroup::idClicked, dialog, [=](int) {
    save();
    if (onChange && onChange(data)) load();
  });
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* plot = buttons->addButton(QString::fromUtf8(it[kPlotEdited].value.pointer ? "编辑(&T)" : "绘制(&T)"),
                                         QDialogButtonBox::ActionRole);
  plot->setObjectName(QStringLiteral("plot"));
  plot->setDefault(true);
  QPushButton* done = buttons->addButton(QString::fromUtf8("完成(&D)"), QDialogButtonBox::RejectRole);
  QObject::connect(plot, &QPushButton::clicked, dialog, [=] {
    save();
    it[kPlotNow].value.integer = 1;
    if (onChange && onChange(data)) load();
    first->setFocus();
  });
  QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  return dialog;
}

QDialog* AddTableDataDialog(void* data, FieldChangeCallback, int32_t, QWidget* parent) {
  FieldRecord* it = static_cast<AddTableFields*>(data)->items;
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(QString::fromUtf8("添加表中数据"));
  auto* layout = new QVBoxLayout(dialog);
  QButtonGroup* choice =
      Radios(dialog, layout, {"添加一个新的条目", "当数据发生变化时，添加"}, it[kAddTableChoice].value.integer);
  auto* count = new QSpinBox(dialog);
  count->setRange(it[kAddTableCount].min, it[kAddTableCount].max);
  count->setValue(it[kAddTableCount].value.integer);
  QLineEdit* seconds = RealEdit(dialog, it[kAddTableSeconds].value.real);
  auto* rows = new QFormLayout;
  rows->addRow(QString::fromUtf8("个条目"), count);
  rows->addRow(QString::fromUtf8("秒添加一个新条目"), seconds);
  layout->addLayout(rows);
  OkCancel(dialog, layout, [=] {
    it[kAddTableChoice].value.integer = choice->checkedId();
    it[kAddTableCount].value.integer = count->value();
    it[kAddTableSeconds].value.real = RealOf(seconds, it[kAddTableSeconds].value.real);
  });
  return dialog;
}

QDialog* RemoveTableDataDialog(void* data, FieldChangeCallback, int32_t, QWidget* parent) {
  FieldRecord* it = static_cast<RemoveTableFields*>(data)->items;
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(QString::fromUtf8("删除表中数据"));
  auto* layout = new QVBoxLayout(dialog);
  QButtonGroup* choice = Radios(dialog, layout, {"删除最后条目", "删除所有条目"}, it[kRemoveTableChoice].value.integer);
  OkCancel(dialog, layout, [=] { it[kRemoveTableChoice].value.integer = choice->checkedId(); });
  return dialog;
}

/* The plain text of a column choice's heading. */
QString ChoiceText(SketchObject* table, int32_t choice) {
  bool plottable = false;
  MarkupNode* heading = PlotTableColumnChoice(table, choice, &plottable);
  if (!heading) return {};
  WriteOptions options{};
  options.flags = kWritePlainText;
  std::string text(WriteMarkup(heading, {}, &options), '\0');
  WriteMarkup(heading, std::span<char>(text.data(), text.size()), &options);
  FreeMarkupNode(heading);
  return QString::fromStdString(text);
}

QDialog* PlotTableDataDialog(void* data, FieldChangeCallback, int32_t, QWidget* parent) {
  FieldRecord* it = static_cast<PlotTableFields*>(data)->items;
  auto* table = static_cast<SketchObject*>(it[kPlotTableTable].value.pointer);
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(QString::fromUtf8("绘制表格数据图像"));
  auto* layout = new QVBoxLayout(dialog);
  auto* rows = new QFormLayout;
  QComboBox* columns[2];
  for (int32_t k = 0; k < 2; ++k) {
    columns[k] = new QComboBox(dialog);
    for (int32_t n = 2; n <= it[k].max; ++n) columns[k]->addItem(ChoiceText(table, n), n);
    columns[k]->setCurrentIndex(columns[k]->findData(it[k].value.integer));
    rows->addRow(QString::fromUtf8(k == 0 ? "x" : "y"), columns[k]);
  }
  layout->addLayout(rows);
  QButtonGroup* form = Radios(dialog, layout, {"直角坐标(&T)", "极坐标(&P)"}, it[kPlotTableForm].value.integer);
  OkCancel(dialog, layout, [=] {
    for (int32_t k = 0; k < 2; ++k) it[k].value.integer = columns[k]->currentData().toInt();
    it[kPlotTableForm].value.integer = form->checkedId();
  });
  return dialog;
}

}  // namespace

void DrawTableStandIn(DrawPort* port, SketchObject* table) {
  DeviceContext* dc = port ? port->currentDc : nullptr;
  const TableKindData* d = TableDataOf(table);
  if (!dc || !d || !d->cells || d->rowsInUse < 2) return;
  const int32_t g = g_displayMetrics.TableCellGap;
  const Rect16& b = table->bounds;
  dc->SaveDc();
  DcTextPort text(dc);
  TextContext context = {&text, ResolvedObjectTextStyle(table), 0, 0};
  const TextStyle plain = context.style;
  const ColorRef colour = static_cast<ColorRef>(table->colour);
  BeginTextDrawing(&context);
  int32_t y = b.top + 2 * g;
  for (int32_t r = 1; r < d->rowsInUse; ++r) {
    const int32_t h = TableCellAt(d, r, 0)->size;
    const bool tracking = r == d->rowsInUse - 1 && r >= 3 && table->constructionCode == kCodeTable && d->tracksLastRow;
    context.style = plain;
    if (tracking) {
      ColorRef c;
      TripleToColor(&plain, &c);
      ColorToTriple(Dimmed(c == kNoColour ? kBlack : c), &context.style);
    }
    int32_t x = b.left + 2 * g;
    for (int32_t c = 1; c < d->columns; ++c) {
      const int32_t w = TableCellAt(d, 0, c)->size;
      if (MarkupNode* tree = TableCellAt(d, r, c)->tree) {
        TextContext cell = context;
        cell.penX = x + (w - tree->width - tree->overhang) / 2;
        cell.penY = y + (h - tree->ascent - tree->descent) / 2 + tree->ascent;
        DrawMarkup(tree, &cell);
      }
      x += w + g;
    }
    y += h + g;
  }
  EndTextDrawing(&context);
  dc->SelectObject(dc->CreatePen(kPenSolid, g, colour));
  const DcPoint frame[] = {{b.left, b.top}, {b.right - g, b.top}, {b.right - g, b.bottom - g}, {b.left, b.bottom - g},
                           {b.left, b.top}};
  dc->Polyline(frame);
  dc->SelectObject(dc->CreatePen(kPenSolid, g, Dimmed(colour)));
  Line(dc, b.right, b.top + 1, b.right, b.bottom);
  Line(dc, b.right, b.bottom, b.left + g, b.bottom);
  int32_t x = b.left + 2 * g;
  for (int32_t c = 1; c + 1 < d->columns; ++c) {
    x += TableCellAt(d, 0, c)->size + g;
    Line(dc, x, b.top + g, x, b.bottom - 2 * g);
  }
  y = b.top + 2 * g;
  for (int32_t r = 1; r + 1 < d->rowsInUse; ++r) {
    y += TableCellAt(d, r, 0)->size + g;
    Line(dc, b.left + g, y, b.right - 2 * g, y);
  }
  dc->RestoreDc(-1);
}

void InstallStandIns() {
  // The text layer's measuring port over the desktop: a measuring context, so
  // that texts the engine lays out (table cells) have their sizes before they
  // are first drawn.
  if (!AcquireMeasurePort(nullptr, nullptr)) {
    static std::unique_ptr<DeviceContext> measure = CreateMeasureDc();
    static DcTextPort port(measure.get());
    if (measure) SetDesktopTextPort(&port);
  }
  const ObjectKind* table = GetObjectKind(kKindTable);
  if (table && !table->draw) RegisterKindRenderers(kKindTable, DrawTableStandIn, DrawTableSelectedStandIn);
  // clang-format off
  //   dialog kind              factory
  static constexpr struct { int32_t kind; DialogFactory factory; } kDialogs[] = {
    {kDialogPlotPoints,       PlotPointsDialog},
    {kDialogAddTableData,     AddTableDataDialog},
    {kDialogRemoveTableData,  RemoveTableDataDialog},
    {kDialogPlotTableData,    PlotTableDataDialog},
  };
  // clang-format on
  for (const auto& row : kDialogs) {
    // Registering returns the factory there was: put it back when there was one.
    if (DialogFactory previous = RegisterDialogFactory(row.kind, row.factory)) RegisterDialogFactory(row.kind, previous);
  }
}

}  // namespace winport
