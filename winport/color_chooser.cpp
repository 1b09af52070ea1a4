/*
 * Runs Qt's colour dialog for the program's colour choices, with its own texts and help. The
 * public choosers all end in RunChooser, which loads a set of custom colours into the dialog, runs
 * it modally and copies the set back. QColorDialog keeps its custom colours in one process-wide
 * table, so a run over another set must put the chooser's own colours back afterwards. Help
 * requests go through a single replaceable handler and do nothing while none is set.
 */
#include "winport/color_chooser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/base/text_style.h"
#include "core/model/sketch.h"
#include "core/services/ui_views.h"
#include "platform/draw_port.h"
#include "platform/modal_qt.h"
#include "winport/resource_strings.h"

namespace winport {

namespace {

HelpTopicHandler g_helpTopic = nullptr;

// Alpha plays no part: colours go in opaque, and FromQColor drops any alpha coming back.
QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
ColorRef FromQColor(const QColor& c) {
  return Rgb(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

// The dialog's own texts: the custom colours are the colour menu's colours.
void Relabel(QColorDialog* dialog, int32_t helpTopic) {
  dialog->setWindowTitle(QString::fromUtf8(ResourceString(kStringColorChooserCaption)));
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    // The widgets have no names to look up, so they are found by the text Qt gives them in the
    // current translation. If nothing matches, Qt's own wording stays.
    if (label->text() == QColorDialog::tr("&Custom colors")) {
      label->setText(QString::fromUtf8(ResourceString(kStringColorMenuLabel)));
    }
  }
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == QColorDialog::tr("&Add to Custom Colors")) {
      button->setText(QString::fromUtf8(ResourceString(kStringAddToColorMenu)));
    }
  }
  if (QDialogButtonBox* box = dialog->findChild<QDialogButtonBox*>()) {
    QPushButton* help = box->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("help"));
    QObject::connect(box, &QDialogButtonBox::helpRequested, dialog,
                     [helpTopic] {
                       // The chooser's own topic goes through the command hook, so button and
                       // command share one path; other topics go straight to the handler.
                       if (helpTopic == kColorChooserHelpTopic) {
                         ColorChooserHook(kColorChooserHelpControl);
                       } else if (g_helpTopic) {
                         g_helpTopic(helpTopic);
                       }
                     });
  }
}

}  // namespace

void SetHelpTopicHandler(HelpTopicHandler handler) { g_helpTopic = handler; }

bool ColorChooserHook(int32_t control) {
  if (control != kColorChooserHelpControl) return false;
  if (g_helpTopic) g_helpTopic(kColorChooserHelpTopic);
  return true;
}

/* The chooser on the colour with the custom colours given, edited in place. */
static bool RunChooser(ColorRef* colour, ColorRef* custom, int32_t helpTopic) {
  // A QPointer turns null if the widget is destroyed while the dialog runs, so the focus call at
  // the end is then skipped.
  QPointer<QWidget> focus = QApplication::focusWidget();
  for (int i = 0; i < kCustomColourCount; ++i) QColorDialog::setCustomColor(i, ToQColor(custom[i]));
  QColorDialog dialog(ToQColor(*colour), QApplication::activeWindow());
  // Relabel works on Qt child widgets, which a native dialog would not offer, so this option is
  // set first.
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  Relabel(&dialog, helpTopic);
  bool ok = RunModal(&dialog) == QDialog::Accepted;
  // Copied back on Cancel too: edits to the custom colours last even when no colour is chosen.
  for (int i = 0; i < kCustomColourCount; ++i) custom[i] = FromQColor(QColorDialog::customColor(i));
  if (ok) *colour = FromQColor(dialog.selectedColor());
  if (focus) focus->setFocus();
  return ok;
}

ColorRef FrontContrastColour() {
  DrawPort* port = FrontPage() ? GetViewPort(FrontPage()) : nullptr;
  return port ? port->contrastColor : kBlack;
}

bool ChooseTextColor(const TextStyle* style, ColorRef* colour) {
  ColorRef c = kNoColour;
  if (style) TripleToColor(style, &c);
  // Covers both a missing style and a style that yields no colour.
  if (c == kNoColour) c = FrontContrastColour();
  if (!ChooseColorDialog(&c)) return false;
  *colour = c;
  return true;
}

bool ChooseColorDialog(ColorRef* colour) { return RunChooser(colour, ChooserCustomColors(), kColorChooserHelpTopic); }

bool ChooseColorDialogOver(ColorRef* colour, ColorRef* customColours, int32_t helpTopic) {
  bool ok = RunChooser(colour, customColours, helpTopic);
  const ColorRef* own = ChooserCustomColors();
  for (int i = 0; i < kCustomColourCount; ++i) QColorDialog::setCustomColor(i, ToQColor(own[i]));
  return ok;
}

}  // namespace winport
