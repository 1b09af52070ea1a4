// The property sheet and its pages: Help, Cancel and OK in that order and
// no Apply; pages exchange their bound fields, require their numbers and
// keep the front when an entry is refused; a save hands the block to the
// change callback; a pick in the sketch takes the pages down and up again.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <string>
#include <vector>

#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "interact/tools/dialog_pick.h"
#include "kinds/geometry/points.h"
#include "platform/control_ids_qt.h"
#include "platform/modal_qt.h"
#include "shell/dialogs/dialog_run.h"
#include "shell/dialogs/dvl_prop_page.h"
#include "shell/dialogs/dvl_prop_sheet.h"
#include "shell/frames/main_frame.h"
#include "shell/views/dvl_view.h"
#include "tests/shell/dialogs/dialog_steps.h"
#include "tests/shell/shell_fixture.h"

namespace {

std::vector<std::string> g_events;

// Field i of a page of kind k sits in control 600 + 10 k + i.
int32_t Bind(int32_t kind, int32_t index) { return 600 + 10 * kind + index; }

int Changed(void*) {
  g_events.push_back("callback");
  return 1;
}

class NumberPage : public DVLPropPage {
 public:
  // The kind picks the page's id, its control ids and the kind it reports, so two pages in one
  // sheet need different kinds. The last argument goes with the single field that a page here
  // binds.
  NumberPage(FieldRecord* fields, int32_t kind, const char* title) : DVLPropPage(300 + kind, fields, nullptr, Bind, kind, 1) {
    setWindowTitle(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    // The id has to be the one Bind answers for field 0, as that is how field and edit are
    // matched: 600 for kind 0, 610 for kind 1.
    SetControlId(edit, Bind(kind, 0));
    layout->addWidget(edit);
  }
  QLineEdit* edit;
};

class RecordingSheet : public CDVLPropSheet {
 public:
  RecordingSheet(void* block, bool pick) : CDVLPropSheet(QStringLiteral("属性"), pick, block, true, Changed) {}
  // Logs in place of the base's work, so the pages stay as they are and only the moment of the
  // call is tested.
  void SuspendPages(bool suspend) override { g_events.push_back(suspend ? "down" : "up"); }
};

FieldRecord Real(double v) {
  FieldRecord r = {kFieldReal, kFieldEnabled | kFieldVisible, {}, 0, 0};
  r.value.real = v;
  return r;
}

class PropSheetTest : public ShellFixture {
 protected:
  void TearDown() override {
    g_events.clear();
    // The pick test begins a pick and never ends it. It is ended here, ahead of the fixture's own
    // teardown, so that it does not reach into the next test.
    EndDialogPick();
    ShellFixture::TearDown();
  }
};

TEST_F(PropSheetTest, TheButtonsAreHelpCancelOkAndThereIsNoApply) {
  FieldRecord a = Real(1);
  RecordingSheet sheet(&a, false);
  sheet.AddPageWithHelp(new NumberPage(&a, 0, "一"), 6);
  std::vector<int> order;
  DialogSteps steps({[&](QDialog* d) {
    // The positions are read while the sheet is shown, when its layout has been applied. They are
    // pushed in the order Help, Cancel, OK, so rising x values mean that order from left to right.
    for (int32_t id : {int32_t{kIdSheetHelp}, int32_t{kIdCancel}, int32_t{kIdOk}}) {
      order.push_back(FindControl<QPushButton>(d, id)->geometry().x());
    }
    // Three buttons in the whole sheet, the three found above, leave no room for an Apply.
    EXPECT_EQ(d->findChildren<QPushButton*>().size(), 3);
    d->reject();
  }});
  EXPECT_EQ(RunModal(&sheet), kEndCancel);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_LT(order[0], order[1]);
  EXPECT_LT(order[1], order[2]);
}

TEST_F(PropSheetTest, APageKeepsTheFrontOnARefusedEntryAndASaveReachesTheEngine) {
  FieldRecord fields[2] = {Real(1.5), Real(2.5)};
  RecordingSheet sheet(fields, false);
  auto* first = new NumberPage(&fields[0], 0, "一");
  auto* second = new NumberPage(&fields[1], 1, "二");
  sheet.AddPage(first);
  sheet.AddPage(second);
  int frontAfterRefusal = -1, kindAfter = -1;
  QString secondShown;
  // Two steps for two dialogs: the first works the sheet, and the second presses OK in the message
  // that the refusal opens while the first is still running.
  DialogSteps steps({[&](QDialog*) {
                       EXPECT_EQ(first->edit->text(), QStringLiteral("1.5"));
                       first->edit->clear();  // a page requires its numbers
                       // The empty edit makes the page refuse to be left: the message comes up,
                       // the second step closes it, and the front index is back at 0 when this
                       // call returns.
                       sheet.Tabs()->setCurrentIndex(1);
                       frontAfterRefusal = sheet.ActiveIndex();
                       first->edit->setText(QStringLiteral("3"));
                       // With a 3 in the edit the same switch goes through: fields[0] becomes 3.0
                       // and the second page shows its 2.5. Together with the OK below that makes
                       // two callbacks.
                       sheet.Tabs()->setCurrentIndex(1);
                       secondShown = second->edit->text();
                       kindAfter = CurrentPageKind();
                       FindControl<QPushButton>(&sheet, kIdOk)->click();
                     },
                     Press(kIdOk)});
  EXPECT_EQ(RunModal(&sheet), kEndOk);
  EXPECT_EQ(steps.texts, (std::vector<std::string>{"Please type a valid number."}));
  EXPECT_EQ(frontAfterRefusal, 0) << "the refused page stays in front";
  EXPECT_EQ(secondShown, QStringLiteral("2.5"));
  EXPECT_EQ(kindAfter, 1);
  EXPECT_DOUBLE_EQ(fields[0].value.real, 3.0);
  EXPECT_EQ(g_events, (std::vector<std::string>{"callback", "callback"})) << "each page's save, none for the refusal";
}

int AcceptAnything(SketchObject* object, void*) { return object != nullptr; }
int PickFunction(void*) {
  g_events.push_back("pick");
  return 1;
}
// The follow-up travels back as an untyped pointer and is called later. Its "pick" entry therefore
// shows when the follow-up ran, not when the object was picked.
void Picked(SketchObject*, void*, void** followUp) { *followUp = reinterpret_cast<void*>(&PickFunction); }

TEST_F(PropSheetTest, APickInTheSketchRunsBetweenThePagesGoingDownAndUp) {
  {
    ScopedCurrentPage current(page());
    // The point is put at the sketch position of client pixel (60, 40), the pixel clicked below,
    // so that the click lands on it.
    PointerPoint p = view()->ClientToSketch(60, 40);
    int32_t status = 0;
    SketchObject* point = CreateObjectByCode(kCodeIndependent, nullptr, 0, 0, true, false, &status);
    SetPointValue(point, p.x, p.y, 1, nullptr, 0);
    RecomputeObject(point, nullptr, true);
  }
  FieldRecord a = Real(1);
  RecordingSheet sheet(&a, true);
  sheet.AddPage(new NumberPage(&a, 0, "一"));
  // The pick has to be under way before the modal run starts, because the click comes from inside
  // that run.
  BeginDialogPick(AcceptAnything, Picked, nullptr, nullptr);
  DialogSteps steps({[&](QDialog* d) {
    // The events go to the frame's native window rather than straight to the view, so they take
    // Qt's usual route while the modal sheet is open. The position is therefore mapped into frame
    // coordinates.
    QWindow* window = frame()->windowHandle();
    QPoint at = view()->viewport()->mapTo(frame(), QPoint(60, 40));
    // A move from a few pixels away first makes the second one a real change of position, so the
    // pointer arrives over the point before the click.
    QTest::mouseMove(window, at + QPoint(4, 4));
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    d->reject();
  }});
  RunModal(&sheet);
  EXPECT_EQ(g_events, (std::vector<std::string>{"down", "pick", "up"}));
}

}  // namespace
