// The field exchange: a dialog with one control of each exchange type is
// loaded, edited and saved through its modal run; each bad entry is refused
// with its message and keeps the dialog open on the control; and the
// exchange's edge rules on a bare dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <cstring>
#include <string>

#include "core/base/engine_memory.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/controls/data_exchange.h"
#include "shell/controls/smart_edit.h"
#include "shell/dialogs/dvl_dialog.h"
#include "shell/dialogs/field_exchange.h"
#include "shell/dialogs/message_dlg.h"
#include "winport/resource_strings.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"

namespace {

// The fields of the test dialog, one per exchange rule, and their controls.
enum Field { kRadio, kCheck, kList, kCombo, kText, kLabel, kInteger, kSlider, kSmart, kPlainReal, kOwned, kFieldCount };
// Indexed by Field, so the order must match the enum. The radio group takes three consecutive ids,
// 500 to 502, which is why the next field starts well above 500.
constexpr int32_t kIds[kFieldCount] = {500, 510, 520, 530, 540, 541, 550, 551, 560, 561, 570};

// The copy comes from the engine's allocator, with one byte added for the terminator that strcpy
// writes. The caller owns the result and must release it with EngineFree.
char* EngineString(const char* text) {
  auto* s = static_cast<char*>(EngineAlloc(std::strlen(text) + 1, 0));
  std::strcpy(s, text);
  return s;
}

// The engine's side: a field block as a command fills it.
struct Block {
  // The helper takes max before min, matching the record's layout, and it resets the value to
  // empty. Each value must therefore be assigned after its set call. For the two fixed texts max
  // carries the buffer's size in bytes, terminator included; for the radio group it is the last
  // index, so 2 means three buttons.
  Block() {
    auto set = [this](Field f, int32_t type, int32_t max = 0, int32_t min = 0) {
      fields[f] = {type, kFieldEnabled | kFieldVisible, {}, max, min};
    };
    set(kRadio, kFieldChoice, 2);
    fields[kRadio].value.integer = 1;
    set(kCheck, kFieldButton);
    // Button state is stored as an integer, 1 for checked and 0 for unchecked.
    fields[kCheck].value.integer = 1;
    set(kList, kFieldList);
    fields[kList].value.integer = 2;
    set(kCombo, kFieldSelection);
    fields[kCombo].value.integer = 1;
    set(kText, kFieldText, sizeof text);
    std::strcpy(text, "abc");
    // The record points into this Block's own array, so a save writes the characters there and the
    // pointer stays as it is. The owned string below works the other way: there the pointer itself
    // is replaced.
    fields[kText].value.text = text;
    set(kLabel, kFieldText, sizeof label);
    std::strcpy(label, "标签");
    fields[kLabel].value.text = label;
    set(kInteger, kFieldInteger, 10, 0);
    fields[kInteger].value.integer = 3;
    set(kSlider, kFieldInteger, 100, 0);
    fields[kSlider].value.integer = 25;
    set(kSmart, kFieldReal);
    fields[kSmart].value.real = 1.5;
    set(kPlainReal, kFieldReal);
    fields[kPlainReal].value.real = 0.5;
    set(kOwned, kFieldOwnedString);
    fields[kOwned].value.text = EngineString("中文文本");
  }
  // Frees whatever string the record holds at the end, which after a save may be a different one
  // from the string allocated in the constructor. A pointer remembered from before the save must
  // not be freed as well.
  ~Block() { EngineFree(fields[kOwned].value.text); }

  FieldRecord fields[kFieldCount];
  // Room for seven bytes and a terminator, kept small so that the edited text in the first test
  // does not fit.
  char text[8];
  char label[16];
};

// A dialog with a control for each field; its exchange visits every field.
class FieldDialog : public CDVLDialog {
 public:
  // The record array is handed to the base class, and DoDataExchange gets it back through
  // FieldBlock(). The Block must outlive the dialog, so the tests declare it first.
  explicit FieldDialog(Block* block) : CDVLDialog(900, block->fields, nullptr, false) {
    auto* layout = new QVBoxLayout(this);
    // The id is what ties a control to its record: the exchange and Get both look controls up by
    // it, so the order in the layout does not matter.
    auto add = [&](QWidget* w, int32_t id) {
      SetControlId(w, id);
      layout->addWidget(w);
      return w;
    };
    // Gives the buttons ids 500, 501 and 502. They share one parent, so Qt's auto-exclusion
    // unchecks the others when one is clicked.
    for (int i = 0; i < 3; ++i) add(new QRadioButton(QStringLiteral("r%1").arg(i), this), kIds[kRadio] + i);
    add(new QCheckBox(QStringLiteral("check"), this), kIds[kCheck]);
    auto* list = new QListWidget(this);
    list->addItems({"a", "b", "c"});
    add(list, kIds[kList]);
    auto* combo = new QComboBox(this);
    combo->addItems({"x", "y", "z"});
    add(combo, kIds[kCombo]);
    add(new QLineEdit(this), kIds[kText]);
    add(new QLabel(this), kIds[kLabel]);
    add(new QLineEdit(this), kIds[kInteger]);
    add(new QSlider(Qt::Horizontal, this), kIds[kSlider]);
    add(new SmartEdit(this), kIds[kSmart]);
    add(new QLineEdit(this), kIds[kPlainReal]);
    add(new QLineEdit(this), kIds[kOwned]);
    layout->addWidget(MakeButton(this, kIdOk, QStringLiteral("OK")));
    layout->addWidget(MakeButton(this, kIdCancel, QStringLiteral("Cancel")));
  }

  // One loop serves both directions. The exchange object says which way the data goes, and the
  // fourth argument is true for loading and false for saving. The false after it means that no
  // field is required, so an empty number is accepted.
  void DoDataExchange(DataExchange* exchange) override {
    auto* fields = static_cast<FieldRecord*>(FieldBlock());
    for (int f = 0; f < kFieldCount; ++f) {
      ExchangeFieldRecord(this, kIds[f], &fields[f], !exchange->Saving(), false, exchange);
    }
  }

  // The offset reaches the further buttons of the radio group; for example Get(kRadio, 2) finds id
  // 502. The other fields leave it at 0.
  template <class T>
  T* Get(Field f, int offset = 0) {
    return FindControl<T>(this, kIds[f] + offset);
  }
};

class FieldExchangeTest : public ShellFixture {};

TEST_F(FieldExchangeTest, EveryTypeIsLoadedIntoItsControlEditedAndSavedBack) {
  Block block;
  // Kept only to compare addresses after the save; it must not be read then, since the record's
  // string has been replaced.
  char* ownedBefore = block.fields[kOwned].value.text;
  FieldDialog dialog(&block);
  // The step is set up before RunModal because that call does not return until the dialog ends.
  // The loaded values can only be checked and edited from inside the run.
  DialogSteps steps({[&](QDialog*) {
    EXPECT_FALSE(dialog.Get<QRadioButton>(kRadio, 0)->isChecked());
    EXPECT_TRUE(dialog.Get<QRadioButton>(kRadio, 1)->isChecked());
    EXPECT_FALSE(dialog.Get<QRadioButton>(kRadio, 2)->isChecked());
    EXPECT_TRUE(dialog.Get<QCheckBox>(kCheck)->isChecked());
    EXPECT_EQ(dialog.Get<QListWidget>(kList)->currentRow(), 2);
    EXPECT_EQ(dialog.Get<QComboBox>(kCombo)->currentIndex(), 1);
    EXPECT_EQ(dialog.Get<QLineEdit>(kText)->text(), QStringLiteral("abc"));
    EXPECT_EQ(dialog.Get<QLabel>(kLabel)->text(), QString::fromUtf8("标签"));
    EXPECT_EQ(dialog.Get<QLineEdit>(kInteger)->text(), QStringLiteral("3"));
    // The slider takes its range from the record as well as its position; a new QSlider would stop
    // at 99.
    EXPECT_EQ(dialog.Get<QSlider>(kSlider)->maximum(), 100);
    EXPECT_EQ(dialog.Get<QSlider>(kSlider)->value(), 25);
    EXPECT_EQ(dialog.Get<SmartEdit>(kSmart)->text(), QStringLiteral("1.5"));
    EXPECT_EQ(dialog.Get<QLineEdit>(kPlainReal)->text(), QStringLiteral("0.5"));
    EXPECT_EQ(dialog.Get<QLineEdit>(kOwned)->text(), QString::fromUtf8("中文文本"));

    dialog.Get<QRadioButton>(kRadio, 2)->click();
    dialog.Get<QCheckBox>(kCheck)->setChecked(false);
    dialog.Get<QListWidget>(kList)->setCurrentRow(0);
    dialog.Get<QComboBox>(kCombo)->setCurrentIndex(2);
    dialog.Get<QLineEdit>(kText)->setText(QString::fromUtf8("xy中文zz"));  // 10 bytes into 8
    dialog.Get<QLabel>(kLabel)->setText(QStringLiteral("changed"));
    dialog.Get<QLineEdit>(kInteger)->setText(QStringLiteral("7"));
    dialog.Get<QSlider>(kSlider)->setValue(42);
    // Typed as keys rather than set as text, so the characters join the loaded "1.5". The saved
    // value is the result of the expression, 1.5 * 4 = 6.
    QTest::keyClicks(dialog.Get<SmartEdit>(kSmart), QStringLiteral("*4"));  // "1.5*4"
    // A plain line edit bound to a real also accepts an expression; p stands for pi, so the value
    // stored is about 1.5708.
    dialog.Get<QLineEdit>(kPlainReal)->setText(QStringLiteral("p/2"));
    dialog.Get<QLineEdit>(kOwned)->setText(QString::fromUtf8("新的文本"));
    FindControl<QPushButton>(&dialog, kIdOk)->click();
  }});
  EXPECT_EQ(RunModal(&dialog), kEndOk);
  EXPECT_TRUE(steps.texts.empty()) << "nothing refused";
  const FieldRecord* f = block.fields;
  EXPECT_EQ(f[kRadio].value.integer, 2);
  EXPECT_EQ(f[kCheck].value.integer, 0);
  EXPECT_EQ(f[kList].value.integer, 0);
  EXPECT_EQ(f[kCombo].value.integer, 2);
  // The buffer holds 7 bytes besides the terminator. "xy" takes 2 and each Chinese character 3 in
  // UTF-8, so "xy中" makes 5, and adding "文" would make 8. The cut falls back to 5 bytes instead of
  // splitting the character.
  EXPECT_STREQ(block.text, "xy中") << "at most size - 1 bytes, cut on a character and terminated";
  EXPECT_STREQ(block.label, "标签") << "a label is written, never read";
  EXPECT_EQ(f[kInteger].value.integer, 7);
  EXPECT_EQ(f[kSlider].value.integer, 42);
  EXPECT_DOUBLE_EQ(f[kSmart].value.real, 6.0);
  EXPECT_NEAR(f[kPlainReal].value.real, 1.5707963, 1e-6);
  EXPECT_STREQ(f[kOwned].value.text, "新的文本");
  // A changed text gets a new allocation, so the address differs. Code that keeps the old pointer
  // across a save would hold a stale one.
  EXPECT_NE(f[kOwned].value.text, ownedBefore);
}

TEST_F(FieldExchangeTest, EachBadEntryIsRefusedWithItsMessageAndTheDialogStaysOnTheControl) {
  // Integers and reals share this table, so the expected value is a double for both. Out-of-range
  // integers are clamped: 12 becomes 10 and -3 becomes 0, in the control and in the record.
  // Unreadable numbers restore the old value, while a bad expression is left in the smart edit for
  // correction.
  struct Case {
    Field field;
    const char* typed;
    const char* message;
    const char* shownAfter;  // the control's text after the refusal
    double stored;           // the record's value after the refusal
  } cases[] = {
      {kInteger, "12", "请输入一个在0于10之间的值", "10", 10},  // the nearer bound, stored as well
      {kInteger, "-3", "请输入一个在0于10之间的值", "0", 0},
      {kInteger, "7x", "请输入一个在0于10之间的值", "3", 3},  // no number: the old value back
      {kPlainReal, "abc", "Please type a valid number.", "0.5", 0.5},
      {kSmart, "(", "Please enter a valid expression.", "1.5(", 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh block and dialog for each case, because a refused integer may still change the
    // record.
    Block block;
    FieldDialog dialog(&block);
    bool openAfter = false, focusedAfter = false;
    QString shownAfter;
    DialogSteps steps({[&](QDialog*) {
                         QLineEdit* edit = dialog.Get<QLineEdit>(c.field);
                         // The smart edit gets its character as a key press at the end of the
                         // loaded text, giving "1.5(". The other fields have their whole text
                         // replaced.
                         if (c.field == kSmart) {
                           edit->setFocus();
                           edit->end(false);
                           QTest::keyClicks(edit, QString::fromUtf8(c.typed));
                         } else {
                           edit->setText(QString::fromUtf8(c.typed));
                         }
                         // The refusal opens a message dialog inside this click, and the second
                         // step answers it with OK. The lines that follow therefore see the state
                         // after the message has closed.
                         FindControl<QPushButton>(&dialog, kIdOk)->click();
                         openAfter = dialog.isVisible();
                         // Asks the dialog which child holds its focus, which does not depend on
                         // the window being the active one on the desktop.
                         focusedAfter = dialog.focusWidget() == edit;
                         shownAfter = edit->text();
                         // Leaves without another save, so the record keeps what the refusal left
                         // in it and the run ends with kEndCancel.
                         dialog.reject();
                       },
                       Press(kIdOk)});
    EXPECT_EQ(RunModal(&dialog), kEndCancel);
    // An assertion that stops the test, because the next line indexes the first message.
    ASSERT_EQ(steps.texts.size(), 1u);
    EXPECT_EQ(steps.texts[0], c.message);
    EXPECT_TRUE(openAfter);
    EXPECT_TRUE(focusedAfter);
    EXPECT_EQ(shownAfter.toStdString(), c.shownAfter);
    const FieldRecord& r = block.fields[c.field];
    // The record's type decides which member of the value is meaningful; an integer is converted
    // here for the comparison with the table's double.
    EXPECT_DOUBLE_EQ(r.type == kFieldInteger ? r.value.integer : r.value.real, c.stored);
  }
}

// --- The rules on a bare dialog -------------------------------------------------------------------

class BareDialogTest : public ShellFixture {
 protected:
  template <class T>
  T* Add(int32_t id, T* control) {
    // The dialog becomes the control's owner and deletes it, so the tests create controls with new
    // and do not free them.
    control->setParent(&dialog);
    SetControlId(control, id);
    return control;
  }
  // Each call makes its own DataExchange, so a refusal in one save cannot carry over into the
  // next. The result is false when the entry was refused or could not be stored.
  bool Save(int32_t id, FieldRecord* r, bool required = false) {
    DataExchange exchange(&dialog, true);
    return ExchangeFieldRecord(&dialog, id, r, false, required, &exchange);
  }
  void Load(int32_t id, FieldRecord* r) {
    DataExchange exchange(&dialog, false);
    ExchangeFieldRecord(&dialog, id, r, true, false, &exchange);
  }
  QDialog dialog;
};

TEST_F(BareDialogTest, ARadioGroupKeepsItsChoiceWhenNothingIsCheckedAndItsChosenButtonWhenGreyed) {
  QRadioButton* b[3];
  for (int i = 0; i < 3; ++i) b[i] = Add(500 + i, new QRadioButton);
  FieldRecord r = {kFieldChoice, kFieldEnabled | kFieldVisible, {}, 2, 0};
  r.value.integer = 1;
  Load(500, &r);
  // Qt does not let the checked button of an exclusive group be unchecked by itself, so without
  // this the next line would have no effect.
  for (QRadioButton* button : b) button->setAutoExclusive(false);
  b[1]->setChecked(false);
  EXPECT_TRUE(Save(500, &r));
  EXPECT_EQ(r.value.integer, 1) << "no button checked: the old index stays";
  // Visible without enabled is the greyed state. The record's index is still 1, so the middle
  // button is the one left enabled.
  r.flags = kFieldVisible;  // shown greyed
  Load(500, &r);
  EXPECT_FALSE(b[0]->isEnabled());
  EXPECT_TRUE(b[1]->isEnabled()) << "the chosen button stays readable";
  EXPECT_FALSE(b[2]->isEnabled());
  r.flags = 0;
  Load(500, &r);
  // The bare dialog is not shown, so isVisible() would be false whatever the flags are. isHidden()
  // tells the button's own state.
  EXPECT_TRUE(b[0]->isHidden() && b[1]->isHidden() && b[2]->isHidden());
}

TEST_F(BareDialogTest, ADisabledOrMissingControlIsNotReadAndEmptyNumbersAreNoEntry) {
  auto* edit = Add(550, new QLineEdit);
  // Loading with kFieldEnabled absent disables the edit. setText still works on a disabled
  // control, so the 9 is really there when the save passes it over.
  FieldRecord integer = {kFieldInteger, kFieldVisible, {}, 10, 0};
  integer.value.integer = 4;
  Load(550, &integer);
  edit->setText(QStringLiteral("9"));
  EXPECT_TRUE(Save(550, &integer));
  EXPECT_EQ(integer.value.integer, 4) << "greyed, so not read";
  FieldRecord missing = integer;
  // Neither id 0 nor 999 belongs to a control here. A save for a missing control succeeds and
  // leaves the value alone, so it does not block the dialog from closing.
  EXPECT_TRUE(Save(0, &missing));
  EXPECT_TRUE(Save(999, &missing));
  EXPECT_EQ(missing.value.integer, 4);

  DialogSteps steps;  // any message would be cancelled and counted
  integer.flags = kFieldEnabled | kFieldVisible;
  Load(550, &integer);
  edit->clear();
  EXPECT_TRUE(Save(550, &integer));
  EXPECT_EQ(integer.value.integer, 4);
  auto* real = Add(561, new QLineEdit);
  FieldRecord value = {kFieldReal, kFieldEnabled | kFieldVisible, {}, 0, 0};
  // This record is not loaded into the control, so the 2.25 seen at the end of the test can only
  // have been written by the refusal.
  value.value.real = 2.25;
  real->clear();
  EXPECT_TRUE(Save(561, &value));
  EXPECT_DOUBLE_EQ(value.value.real, 2.25);
  EXPECT_TRUE(steps.texts.empty()) << "empty entries are accepted silently";
  EXPECT_FALSE(Save(561, &value, true)) << "a page requires the value";
  EXPECT_EQ(steps.texts, (std::vector<std::string>{"Please type a valid number."}));
  EXPECT_EQ(real->text(), QStringLiteral("2.25"));
}

TEST_F(BareDialogTest, AnOwnedStringIsReplacedOnlyWhenItsTextChanged) {
  auto* edit = Add(570, new QLineEdit);
  FieldRecord r = {kFieldOwnedString, kFieldEnabled | kFieldVisible, {}, 0, 0};
  r.value.text = EngineString("画板 π");
  Load(570, &r);
  char* before = r.value.text;
  EXPECT_TRUE(Save(570, &r));
  EXPECT_EQ(r.value.text, before) << "an unchanged Chinese text is no change";
  edit->setText(QString::fromUtf8("画板 2"));
  {
    // Makes allocation fail inside this scope alone. The same save is repeated after it and
    // succeeds with the text still in the edit.
    AllocFaultPlan plan;
    plan.exhausted = true;  // the reserve too
    ScopedAllocFaults faults(plan);
    EXPECT_FALSE(Save(570, &r));
  }
  EXPECT_EQ(r.value.text, before) << "no memory: the old string stays";
  EXPECT_TRUE(Save(570, &r));
  EXPECT_STREQ(r.value.text, "画板 2");
  // The record starts with a null text. Loading it clears the edit, and saving the empty edit
  // leaves null there instead of allocating an empty string.
  FieldRecord empty = {kFieldOwnedString, kFieldEnabled | kFieldVisible, {}, 0, 0};
  Load(570, &empty);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_TRUE(Save(570, &empty));
  EXPECT_EQ(empty.value.text, nullptr) << "null and empty are the same";
  // No Block owns this record, so the test frees the string itself, through the record's current
  // pointer and not through the earlier one.
  EngineFree(r.value.text);
}

TEST_F(BareDialogTest, ListsSlidersAndCheckBoxesFollowTheirRules) {
  auto* list = Add(520, new QListWidget);
  list->addItems({"a", "b"});
  FieldRecord r = {kFieldList, kFieldEnabled | kFieldVisible, {}, 0, 0};
  // An index of -1 stands for no selection, and it survives a load followed by a save.
  r.value.integer = -1;
  Load(520, &r);
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_TRUE(Save(520, &r));
  EXPECT_EQ(r.value.integer, -1);
  auto* slider = Add(551, new QSlider);
  // Max comes before min, so this range is 10 to 20.
  FieldRecord s = {kFieldInteger, kFieldEnabled | kFieldVisible, {}, 20, 10};
  s.value.integer = 15;
  Load(551, &s);
  EXPECT_EQ(slider->minimum(), 10);
  EXPECT_EQ(slider->value(), 15);
  auto* push = Add(512, new QPushButton);
  push->setCheckable(true);
  FieldRecord b = {kFieldButton, kFieldEnabled | kFieldVisible, {}, 0, 0};
  // The record says 1 while the button is unchecked, so a save that read the button would turn the
  // value into 0.
  b.value.integer = 1;
  push->setChecked(false);
  EXPECT_TRUE(Save(512, &b));
  EXPECT_EQ(b.value.integer, 1) << "a push button is not read";
}

// --- The dialog's own number checks -----------------------------------------------------------------

TEST_F(FieldExchangeTest, ReadRealFieldAndCheckOrFailRefuseWithTheirMessages) {
  CDVLDialog dialog(901);
  auto* edit = new QLineEdit(&dialog);
  SetControlId(edit, 601);
  edit->setText(QStringLiteral("2p"));
  float value = 0;
  // Expressions work here too, with the multiplication implied: "2p" is twice pi, about 6.2832.
  EXPECT_TRUE(dialog.ReadRealField(601, &value, nullptr));
  EXPECT_NEAR(value, 6.2831853f, 1e-5);
  DialogSteps steps;
  edit->setText(QStringLiteral("two"));
  EXPECT_FALSE(dialog.ReadRealField(601, &value, nullptr));
  EXPECT_TRUE(steps.texts.empty()) << "without an exchange it only answers";
  // With an exchange passed in, the same bad text also shows a message, marks the exchange as
  // failed and records the control, both as a pointer in the exchange and as an id in the dialog.
  DataExchange exchange(&dialog, true);
  EXPECT_FALSE(dialog.ReadRealField(601, &value, &exchange));
  EXPECT_TRUE(exchange.Failed());
  EXPECT_EQ(exchange.FailedControl(), edit);
  EXPECT_EQ(dialog.RejectedControl(), 601);
  // A new exchange, since the first is already marked as failed and would hide whether CheckOrFail
  // sets the mark. A true condition passes silently; a false one shows the given string and fails
  // the exchange.
  DataExchange second(&dialog, true);
  EXPECT_TRUE(dialog.CheckOrFail(true, winport::kStringValidNumber, &second));
  EXPECT_FALSE(dialog.CheckOrFail(false, winport::kStringValueNeeded, &second));
  EXPECT_TRUE(second.Failed());
  EXPECT_EQ(steps.texts, (std::vector<std::string>{"You must enter a valid number.", "Value Needed"}));
}

}  // namespace
