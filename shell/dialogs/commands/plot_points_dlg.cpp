/*
 * Takes pairs of coordinates and has them plotted one after another while the dialog stays open.
 * Everything passes through a block of records: a load fills the controls, a save reads them back,
 * and Plot raises a flag first so that its save asks for a point, where a click on a form radio
 * only changes the form. UpdateButtons decides from the text of both fields what Enter does, so it
 * has to run after whatever changes them.
 */
#include "shell/dialogs/commands/plot_points_dlg.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/units.h"
#include "core/model/sketch.h"
#include "kinds/graphs/plot_points.h"
#include "platform/control_ids_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/dialog_parts.h"
#include "winport/resource_strings.h"

namespace {

RememberedPosition g_plotPointsPosition;

constexpr int kFieldWidth = 50;

FieldRecord* FieldsOf(void* block) { return static_cast<FieldRecord*>(block); }

}  // namespace

CPlotPointsDlg::CPlotPointsDlg(FieldRecord* fields, FieldChangeCallback onChange, bool pick)
    : CDVLDialog(kPlotPointsTemplate, fields, onChange, pick) {
  setWindowTitle(Utf8("绘制点"));
  form_ = new QButtonGroup(this);
  first_ = MakeNumberField(this, kIdPlotFirst, kFieldWidth);
  second_ = MakeNumberField(this, kIdPlotSecond, kFieldWidth);
  close_ = MakeLabel(this, kIdPlotClose, {});
  auto* coordinates = new QHBoxLayout;
  coordinates->addWidget(new QLabel(Utf8("("), this));
  coordinates->addWidget(first_);
  coordinates->addWidget(new QLabel(Utf8(","), this));
  coordinates->addWidget(second_);
  coordinates->addWidget(close_);
  coordinates->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  SetDialogMargins(this, layout);
  layout->addWidget(MakeRadio(this, kIdPlotRectangular, Utf8("直角坐标(&R) (x, y)"), form_));
  layout->addWidget(MakeRadio(this, kIdPlotPolar, Utf8("极坐标(&P) (r, θ)"), form_));
  layout->addLayout(coordinates);
  QHBoxLayout* buttons = AddButtonRow(this, layout, nullptr, "完成(&D)");
  // The row is made without an OK button and Done carries the Cancel id, so it can be found only
  // after AddButtonRow.
  done_ = FindControl<QPushButton>(this, kIdCancel);
  plot_ = MakeButton(this, kIdPlotButton, Utf8(winport::ResourceString(winport::kStringPlotButton)));
  plot_->setMinimumSize(done_->minimumSize());
  buttons->addWidget(plot_);

  connect(form_, &QButtonGroup::idClicked, this, [this] {
    // The save stores the new form before it checks the coordinates, so the load that follows
    // closes the bracket for that form even if a coordinate is refused.
    UpdateFields(true);
    UpdateFields(false);
  });
  connect(first_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(second_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(plot_, &QPushButton::clicked, this, [this] { Plot(); });
}

RememberedPosition& CPlotPointsDlg::PositionPair() { return g_plotPointsPosition; }

bool CPlotPointsDlg::OnInitDialog() {
  const bool result = CDVLDialog::OnInitDialog();
  // A load that changes no text sends no textChanged, so the buttons' first state is set here.
  UpdateButtons();
  return result;
}

/*
** Loading checks the form's radio, closes the bracket for the form (with
** the angle unit of a polar form) and shows the two coordinates; saving
** reads the form and then the two coordinates, each checked.
*/
void CPlotPointsDlg::DoDataExchange(DataExchange* exchange) {
  FieldRecord* it = FieldsOf(FieldBlock());
  if (exchange->Saving()) {
    // Whatever is not a checked rectangular radio counts as polar, and the load below treats the
    // record the same way.
    it[kPlotForm].value.integer = form_->checkedId() == kIdPlotRectangular ? kPlotRectangular : kPlotPolar;
    if (first_->GetValue(&it[kPlotFirst].value.real, exchange)) second_->GetValue(&it[kPlotSecond].value.real, exchange);
    return;
  }
  const bool rectangular = it[kPlotForm].value.integer == kPlotRectangular;
  CheckRadio(form_, rectangular ? kIdPlotRectangular : kIdPlotPolar);
  const bool radians = CurrentPageUnits().angleUnit == kAngleRadians;
  const int32_t close = rectangular ? winport::kStringPlotCloseRectangular
                        : radians   ? winport::kStringPlotCloseRadians
                                    : winport::kStringPlotCloseDegrees;
  close_->setText(Utf8(winport::ResourceString(close)));
  first_->SetValue(it[kPlotFirst].value.real);
  second_->SetValue(it[kPlotSecond].value.real);
  const bool editing = it[kPlotEdited].value.pointer != nullptr;
  plot_->setText(Utf8(winport::ResourceString(editing ? winport::kStringEditPlotButton : winport::kStringPlotButton)));
}

int32_t CPlotPointsDlg::DefaultButtonId() const {
  return plot_->isDefault() ? int32_t{kIdPlotButton} : int32_t{kIdCancel};
}

void CPlotPointsDlg::UpdateButtons() {
  // Only the presence of text is tested; whether it is a number is settled by the save in Plot.
  const bool both = !first_->text().isEmpty() && !second_->text().isEmpty();
  plot_->setEnabled(both);
  plot_->setDefault(both);
  done_->setDefault(!both);
}

void CPlotPointsDlg::Plot() {
  // Raised before the save, which is what hands the records on, and lowered after a refusal so
  // that a later save, such as one from a form radio, does not plot.
  FieldsOf(FieldBlock())[kPlotNow].value.integer = 1;
  if (!UpdateFields(true)) {
    FieldsOf(FieldBlock())[kPlotNow].value.integer = 0;  // refused: nothing plotted, the entry stays to mend
    return;
  }
  UpdateFields(false);
  // Cleared after the load, which has just put the records' coordinates back into the fields.
  first_->clear();
  second_->clear();
  UpdateButtons();
  // Comes last, because disabling Plot while it has the focus makes Qt pass the focus on.
  first_->setFocus(Qt::OtherFocusReason);
}
