// Notifications the pump raises: what the user does is reported, what the program does is
// not; focus loss and per-control timers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <new>
#include <vector>

#include "support/qt_print.h"
#include "ui/notify_pump.h"

namespace tr527::ui {
namespace {

// Reduces a notification to the four fields the tests compare; the defaulted == lets EXPECT_EQ
// compare whole vectors of them.
struct Seen {
  QString type;
  QString sender;
  std::intptr_t w;
  std::intptr_t l;
  bool operator==(const Seen&) const = default;
};

// Google Test calls this to print Seen values in failure messages, instead of dumping raw bytes.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.type.toStdString() << '(' << s.sender.toStdString() << ',' << s.w << ',' << s.l << ')';
}

class Recorder : public INotifyUI {
 public:
  std::vector<Seen> seen;
  void Notify(TNotifyUI& msg) override {
    seen.push_back({msg.sType, msg.senderName, msg.wParam, msg.lParam});
  }
  // Keeps only one notification type, in arrival order, so hover or focus traffic from the same
  // action does not upset the comparison.
  std::vector<Seen> Of(const QString& type) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.type == type) out.push_back(s);
    return out;
  }
};

// The fixture builds one window holding four named controls, then attaches the pump after all four
// are already children of that window.
class PumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* box = new QVBoxLayout(&window_);
    combo_ = new QComboBox;
    combo_->setObjectName("device_profile_combo");
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setObjectName("deng_light_slider");
    slider_->setRange(0, 100);
    edit_ = new QLineEdit;
    edit_->setObjectName("macro_delay");
    other_ = new QLineEdit;
    other_->setObjectName("other_edit");
    for (QWidget* w : {static_cast<QWidget*>(combo_), static_cast<QWidget*>(slider_),
                       static_cast<QWidget*>(edit_), static_cast<QWidget*>(other_)})
      box->addWidget(w);
    pump_.Attach(&window_);
  }
  Recorder recorder_;
  // Members are built in the order they are declared. recorder_ exists before pump_ is given its
  // address, and window_ and its children are destroyed before pump_ and recorder_.
  NotifyPump pump_{&recorder_};
  QWidget window_;
  QComboBox* combo_ = nullptr;
  QSlider* slider_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QLineEdit* other_ = nullptr;
};

TEST_F(PumpTest, ComboReportsTheUsersChoiceOnly) {
  const QString name = combo_->objectName();
  struct Row {
    const char* what;
    std::function<void()> act;
    std::vector<Seen> expected;
  } rows[] = {
      {"fill from empty",
       [&] {
         // Filling an empty combo makes the program select the first item, which must not be
         // reported; the "user steps down" row then moves from index 2 to 3 and expects wParam 3
         // as the new index and lParam 2 as the old one.
         combo_->addItems({"a", "b", "c", "d"});
       },
       {}},
      {"program selects", [&] { combo_->setCurrentIndex(2); }, {}},
      {"user steps down",
       [&] { QTest::keyClick(combo_, Qt::Key_Down); },
       {{"itemselect", name, 3, 2}}},
      {"user steps past the end", [&] { QTest::keyClick(combo_, Qt::Key_Down); }, {}},
      {"user goes to the top",
       [&] { QTest::keyClick(combo_, Qt::Key_Home); },
       {{"itemselect", name, 0, 3}}},
      {"program refills",
       [&] {
         // Clearing and refilling moves the current index, but the program did it, so nothing is
         // reported.
         combo_->clear();
         combo_->addItems({"x", "y"});
       },
       {}},
      {"program clears", [&] { combo_->clear(); }, {}},
  };
  // The recorder is cleared before each row, so each row's expectation covers only its own action.
  for (const Row& r : rows) {
    recorder_.seen.clear();
    r.act();
    EXPECT_EQ(recorder_.Of("itemselect"), r.expected) << r.what;
  }
}

// Picking in the list: the item the program selected last is what the user saw, so picking
// it again changes nothing and picking another reports it against that one.
TEST_F(PumpTest, ComboPickFromTheListComparesWithWhatTheUserSaw) {
  combo_->addItems({"a", "b", "c"});
  window_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  // The click opens the list, the row is made current and Return picks it. The lambda returns true
  // only if the list was open and then closed, so a list that never opened fails the ASSERT
  // instead of passing silently.
  const auto pick = [&](int row) {
    QTest::mouseClick(combo_, Qt::LeftButton);  // opens the list
    QAbstractItemView* view = combo_->view();
    if (!view->isVisible()) return false;
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    return !view->isVisible();
  };
  // The program's selection is made before the recorder is cleared, so index 1 is the baseline the
  // pick is compared against.
  combo_->setCurrentIndex(1);
  recorder_.seen.clear();
  ASSERT_TRUE(pick(1));
  EXPECT_TRUE(recorder_.Of("itemselect").empty());
  // Picking row 2 reports wParam 2 as the new index and lParam 1 as the index the program last
  // set.
  ASSERT_TRUE(pick(2));
  EXPECT_EQ(recorder_.Of("itemselect"),
            (std::vector<Seen>{{"itemselect", combo_->objectName(), 2, 1}}));
}

// An action that leaves the value as it is must not make the next program change look
// like the user's.
TEST_F(PumpTest, SliderActionThatChangesNothingLeavesNoUserFlag) {
  // Each start value sits at the end of the range that the action pushes toward, so the action
  // leaves the value at 0 or 100 unchanged.
  struct Row {
    int start;
    QAbstractSlider::SliderAction action;
  } rows[] = {
      {100, QAbstractSlider::SliderPageStepAdd}, {100, QAbstractSlider::SliderSingleStepAdd},
      {100, QAbstractSlider::SliderToMaximum},   {0, QAbstractSlider::SliderPageStepSub},
      {0, QAbstractSlider::SliderToMinimum},
  };
  for (const Row& r : rows) {
    slider_->setValue(r.start);
    recorder_.seen.clear();
    slider_->triggerAction(r.action);
    // Had the no-op action left a user flag set, this program change to 50 would be reported as a
    // "valuechanged".
    slider_->setValue(50);  // the program's own change
    EXPECT_TRUE(recorder_.Of("valuechanged").empty()) << r.start << " action " << r.action;
  }
  recorder_.seen.clear();
  // From 50 a single step gives 51, reported with lParam 0.
  slider_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(recorder_.Of("valuechanged"),
            (std::vector<Seen>{{"valuechanged", slider_->objectName(), 51, 0}}));
}

// The window is shown and activated first, because focus events reach the edits only inside an
// active window.
TEST_F(PumpTest, KillFocusComesWithEveryLossOfFocusAndOnlyThen) {
  window_.show();
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  const QString name = edit_->objectName();
  struct Row {
    const char* what;
    std::function<void()> act;
    std::vector<QString> expected;  // notification types from the edit, in order
  } rows[] = {
      {"focus in", [&] { edit_->setFocus(Qt::TabFocusReason); }, {"setfocus"}},
      {"focus out, text unchanged", [&] { other_->setFocus(Qt::TabFocusReason); }, {"killfocus"}},
      {"focus in, type, Return",
       [&] {
         edit_->setFocus(Qt::MouseFocusReason);
         QTest::keyClicks(edit_, "12");
         QTest::keyClick(edit_, Qt::Key_Return);
       },
       {"setfocus", "textchanged", "textchanged", "return"}},
      {"focus out after typing", [&] { other_->setFocus(Qt::MouseFocusReason); }, {"killfocus"}},
      {"focus in, a pop-up borrows it, focus back",
       [&] {
         // A FocusOut sent directly with PopupFocusReason stands for a pop-up borrowing focus; the
         // row expects "setfocus" alone, so this kind of loss raises no "killfocus".
         edit_->setFocus(Qt::MouseFocusReason);
         QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
         QApplication::sendEvent(edit_, &out);
       },
       {"setfocus"}},
  };
  for (const Row& r : rows) {
    recorder_.seen.clear();
    r.act();
    std::vector<QString> types;
    // "msenter" and "msleave" are dropped, so the comparison covers only focus, text and Return
    // notifications.
    for (const Seen& s : recorder_.seen)
      if (s.sender == name && s.type != "msenter" && s.type != "msleave") types.push_back(s.type);
    EXPECT_EQ(types, r.expected) << r.what;
  }
}

// A control built where a destroyed one lived must not inherit its timers.
TEST_F(PumpTest, TimersEndWithTheirControl) {
  // The raw buffer puts the second button at exactly the address of the first, so a timer table
  // keyed by address alone would hand the first button's timer to the second.
  alignas(QPushButton) unsigned char storage[sizeof(QPushButton)];
  auto* first = new (storage) QPushButton;
  first->setObjectName("first");
  ASSERT_TRUE(pump_.SetTimer(first, 1007, 5));
  // The destructor is called explicitly because the object lives in placement-new storage that is
  // never freed by delete.
  first->~QPushButton();
  auto* second = new (storage) QPushButton;
  second->setObjectName("second");
  // Returns false because no timer carried over from the destroyed button.
  EXPECT_FALSE(pump_.KillTimer(second, 1007));
  ASSERT_TRUE(pump_.SetTimer(second, 1007, 5));
  recorder_.seen.clear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return recorder_.Of("timer").size() >= 2; }, 1000));
  for (const Seen& s : recorder_.Of("timer")) {
    EXPECT_EQ(s.sender, "second");
    EXPECT_EQ(s.w, 1007);
  }
  EXPECT_TRUE(pump_.KillTimer(second, 1007));
  // Ends the second button, and with it the last timer, before the storage goes out of scope.
  second->~QPushButton();
}

}  // namespace
}  // namespace tr527::ui
