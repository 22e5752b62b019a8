// The skin panel: each choice reaches every receiver, pictures are kept in "main.ini" and
// shown again after a restart (the default when the picture is gone), colours are not
// stored, the user's own picture is copied, and a picture that cannot be used is refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/main_wnd.h"
#include "app/msg_wnd.h"
#include "app/skin_image_store.h"
#include "app/skin_panel.h"
#include "support/modal_guard.h"
#include "support/qt_print.h"
#include "ui/control_factory.h"
#include "ui/file_dialogs.h"
#include "ui/skin_background.h"
#include "ui/skin_resources.h"

namespace tr527 {
namespace {

// Reports 1033 and accepts writes without keeping them.
class NullStore : public LanguageStore {
 public:
  std::optional<int> ReadLanguageId() override { return 1033; }
  bool WriteLanguageId(int) override { return true; }
};

// Records every skin change it receives, in order; tests clear it before each step.
struct RecordingReceiver : ui::ReceiverImpl {
  std::vector<ui::SkinChangedParam> seen;
  void Receive(ui::SkinChangedParam p) override { seen.push_back(p); }
};

// Counts opens and keeps the last request, so tests can check whether a dialog was shown and with
// which filter.
class FakeDialogs : public ui::FileDialogs {
 public:
  std::optional<QString> answer;
  int opened = 0;
  ui::OpenFileRequest last;
  std::optional<QString> OpenFile(QWidget*, const ui::OpenFileRequest& r) override {
    ++opened;
    last = r;
    return answer;
  }
};

class SkinPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    // Saved here and put back in TearDown, so the process's data home is restored after each test.
    oldDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    ui::FileDialogs::SetCurrent(&dialogs_);
    Start();
  }
  void TearDown() override {
    window_.reset();
    ui::FileDialogs::SetCurrent(nullptr);
    qputenv("XDG_DATA_HOME", oldDataHome_);
  }
  // A new main window, as at the next start of the program.
  void Start() {
    // The old window is destroyed before the new one is made, so only one main window exists at a
    // time.
    window_.reset();
    window_ = std::make_unique<CMainWnd>(&languages_);
    ASSERT_TRUE(window_->Create("XML_MAIN", "root"));
  }
  ui::SkinChangedParam Shown() const { return ui::SkinBackgroundOf(window_->FindControl("root")); }
  QString MainIni() const { return SkinImageStore().FilePath(); }
  QByteArray MainIniText() const {
    QFile f(MainIni());
    // A missing main.ini reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  CSkinFrame* Panel() {
    CSkinFrame* panel = window_->OpenSkinPanel();
    EXPECT_NE(panel, nullptr);
    return panel;
  }
  static QPushButton* Nth(CSkinFrame* panel, const char* name, int n) {
    const auto all = panel->Root()->findChildren<QPushButton*>(name);
    // Null when there are fewer buttons of that name than n + 1.
    return n < all.size() ? all[n] : nullptr;
  }
  QString WritePicture(const QString& name, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = pictures_.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  QTemporaryDir data_;
  QTemporaryDir pictures_;
  QByteArray oldDataHome_;
  NullStore languages_;
  FakeDialogs dialogs_;
  std::unique_ptr<CMainWnd> window_;
};

TEST_F(SkinPanelTest, OpensUnderTheSkinButtonAndGoesWhenClosed) {
  QPointer<CSkinFrame> panel = Panel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->windowTitle(), "skinframe");
  QWidget* button = window_->FindControl("skinbtn");
  const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
  // The panel's top-right corner sits on the skin button's bottom-right corner, in global
  // coordinates.
  EXPECT_EQ(panel->mapToGlobal(QPoint(panel->width(), 0)), corner);
  panel->close();
  // Delivers the pending deferred delete, so the QPointer turns null if the panel deleted itself
  // on closing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(panel.isNull());
}

TEST_F(SkinPanelTest, ClickOutsideClosesThePanelWithoutAChange) {
  RecordingReceiver other;
  other.AddObserver(&ui::SkinSubject());
  window_->show();
  QPointer<CSkinFrame> panel = Panel();
  ASSERT_TRUE(panel);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
  // The point (20, 500) in the main window lies outside the panel; the click must close the panel
  // without sending any choice or writing main.ini.
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, QPoint(20, 500));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(panel.isNull());
  EXPECT_TRUE(other.seen.empty());
  EXPECT_FALSE(QFile::exists(MainIni()));
}

TEST_F(SkinPanelTest, ChoicesReachEveryReceiverAndOnlyPicturesAreStored) {
  RecordingReceiver other;
  other.AddObserver(&ui::SkinSubject());
  // A receiving window whose layout has no "root" control ignores the choices.
  CMainWnd rootless(&languages_);
  rootless.AddObserver(&ui::SkinSubject());
  CSkinFrame* panel = Panel();
  ASSERT_NE(panel, nullptr);
  auto* tabs = panel->FindControl<QStackedWidget>("skin_tab");
  ASSERT_NE(tabs, nullptr);

  // The expected colour comes from the third colour button's "bkcolor" property, not from a fixed
  // value.
  const QColor colour = Nth(panel, "skin_color_btn", 2)->property("bkcolor").value<QColor>();
  struct Step {
    const char* button;
    int n;
    ui::SkinChangedParam expected;
    QByteArray mainIni;  // "": unchanged from the step before
  } steps[] = {
      {"skin_image_btn", 1, ui::SkinChangedParam::Picture("backgrounds/aurora.svg"),
       "[SKINIMAGE]\nFLAGS=1\nIMAGE=backgrounds/aurora.svg\n"},
      {"skin_color_btn", 2, ui::SkinChangedParam::Colour(colour.rgba()), ""},
      {"skin_reset", 0, ui::SkinChangedParam::Picture("common/background.png"),
       "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n"},
  };
  // Traced: the picture writes FLAGS=1 with its path, the colour leaves main.ini as the picture
  // step left it, and reset writes FLAGS=0 with common/background.png. Each click reaches the
  // other receiver exactly once.
  QByteArray ini;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    QPushButton* b = Nth(panel, s.button, s.n);
    ASSERT_NE(b, nullptr);
    other.seen.clear();
    b->click();
    ASSERT_EQ(other.seen.size(), 1u);
    EXPECT_EQ(other.seen[0], s.expected);
    EXPECT_EQ(Shown(), s.expected);
    if (!s.mainIni.isEmpty()) ini = s.mainIni;
    EXPECT_EQ(MainIniText().toStdString(), ini.toStdString());
  }

  // The colour is what the window shows where no panel covers it.
  Nth(panel, "skin_color_btn", 2)->click();
  QWidget* root = window_->FindControl("root");
  const QImage picture = root->grab().toImage();
  // The pixel at (4, height − 4), near the bottom-left corner, is checked against the colour.
  EXPECT_EQ(picture.pixelColor(4, root->height() - 4), colour);

  // The tab buttons switch the pages.
  panel->FindControl<QPushButton>("skin_image")->click();
  EXPECT_EQ(tabs->currentIndex(), 0);
  panel->FindControl<QPushButton>("skin_color")->click();
  EXPECT_EQ(tabs->currentIndex(), 1);
  // None of the picture, colour or tab buttons opened a file dialog.
  EXPECT_EQ(dialogs_.opened, 0);
  EXPECT_EQ(rootless.FindControl("root"), nullptr);
  EXPECT_TRUE(rootless.findChildren<QObject*>("tr527SkinBackground").isEmpty());
}

TEST_F(SkinPanelTest, StoredPictureReturnsAfterARestartUnlessItIsGone) {
  const QString own = WritePicture("own.png", {64, 40}, QColor(10, 120, 200));
  dialogs_.answer = own;
  Panel()->FindControl<QPushButton>("skin_Custom")->click();
  ASSERT_EQ(dialogs_.opened, 1);
  // The dialog offers .png files first, then all files, with png as the default extension.
  EXPECT_EQ(dialogs_.last.filter, "(*.png) | *.png |(*.*)|*.*||");
  EXPECT_EQ(dialogs_.last.defaultExtension, "png");
  // The picture is kept as a copy in the user data folder: the original may go.
  const QString copy = QString(data_.path() + "/TR-527 Keyboard/skin/custom_background.png");
  EXPECT_EQ(Shown(), ui::SkinChangedParam::Picture(copy));
  EXPECT_EQ(SkinImageStore().Read()->image, copy);
  ASSERT_TRUE(QFile::remove(own));

  Start();
  // After the original is removed, a new window still shows the copy, and a pixel near its
  // bottom-left corner has the fill colour (10, 120, 200).
  EXPECT_EQ(Shown(), ui::SkinChangedParam::Picture(copy));
  const QImage shown = window_->FindControl("root")->grab().toImage();
  EXPECT_EQ(shown.pixelColor(4, shown.height() - 4), QColor(10, 120, 200));

  // A picture of the set, then the copy gone, then a broken file in its place.
  Panel()->FindControl<QPushButton>("skin_image_btn")->click();
  Start();
  // The button FindControl finds gives nebula.svg after a restart.
  EXPECT_EQ(Shown(), ui::SkinChangedParam::Picture("backgrounds/nebula.svg"));
  // Points main.ini back at the copy with flags "1", the way a chosen picture is stored, before
  // the copy is removed.
  ASSERT_TRUE(SkinImageStore().Write("1", copy));
  ASSERT_TRUE(QFile::remove(copy));
  Start();
  // With the stored picture gone, the default common/background.png is shown.
  EXPECT_EQ(Shown(), ui::SkinChangedParam::Picture("common/background.png"));
  QFile broken(copy);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // The file holds only a PNG signature followed by text, so it exists but does not decode, and
  // the default is shown again.
  broken.write("\x89PNG\r\n\x1a\n not really");
  broken.close();
  Start();
  EXPECT_EQ(Shown(), ui::SkinChangedParam::Picture("common/background.png"));
}

TEST_F(SkinPanelTest, CancelledDialogChangesNothing) {
  RecordingReceiver other;
  other.AddObserver(&ui::SkinSubject());
  // An empty answer is what the panel gets when the dialog is cancelled.
  dialogs_.answer.reset();
  Panel()->FindControl<QPushButton>("skin_Custom")->click();
  EXPECT_EQ(dialogs_.opened, 1);
  EXPECT_TRUE(other.seen.empty());
  EXPECT_FALSE(QFile::exists(MainIni()));
  EXPECT_EQ(Shown(), ui::SkinChangedParam::Picture("common/background.png"));
}

TEST_F(SkinPanelTest, PictureThatCannotBeUsedIsRefusedWithAMessage) {
  // The QFile closes as the lambda returns, so the bytes are on disk before the panel opens the
  // path.
  const auto bytes = [&](const char* name, const QByteArray& content) {
    QFile f(pictures_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return f.fileName();
  };
  QByteArray truncated;
  {
    QFile good(WritePicture("good.png", {300, 200}, Qt::red));
    EXPECT_TRUE(good.open(QIODevice::ReadOnly));
    // The first 60 bytes of a valid 300 × 200 PNG: a real start with the rest cut off.
    truncated = good.readAll().left(60);
  }
  const struct Row {
    const char* what;
    QString path;
  } rows[] = {
      {"text in a .png", bytes("notes.png", "just some text\n")},
      {"PNG signature only", bytes("sig.png", "\x89PNG\r\n\x1a\n")},
      {"truncated PNG", bytes("cut.png", truncated)},
      {"wider than 8192", WritePicture("wide.png", {8193, 2}, Qt::blue)},
      {"no such file", pictures_.filePath("missing.png")},
  };
  RecordingReceiver other;
  other.AddObserver(&ui::SkinSubject());
  // There are five inputs: text named .png, a bare signature, a cut PNG, a width of 8193 and a
  // path that does not exist. Each must bring up a message box, which the guard confirms.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    dialogs_.answer = r.path;
    bool boxShown = false;
    const test_support::ModalGuard guard([&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<CMsgWnd*>(w);
        if (!box || !box->isVisible()) continue;
        boxShown = true;
        box->FindControl<QPushButton>("confirm_btn")->click();
      }
    });
    Panel()->FindControl<QPushButton>("skin_Custom")->click();
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(other.seen.empty());
    EXPECT_FALSE(QFile::exists(MainIni()));
    // Passes when the skin folder is missing or empty, so a refused picture leaves no copy behind.
    EXPECT_FALSE(QDir(data_.path() + "/TR-527 Keyboard/skin").exists() &&
                 !QDir(data_.path() + "/TR-527 Keyboard/skin").isEmpty());
  }
}

}  // namespace
}  // namespace tr527

namespace tr527 {
namespace {

TEST(SkinImageStore, FileThatDoesNotParseIsKeptAside) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("main.ini");
  // The section header lacks its closing bracket, so the file does not parse.
  const QByteArray broken = "[SKINIMAGE\nFLAGS=1\nIMAGE=backgrounds/ocean.svg\n";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(broken);
  }
  SkinImageStore store(file);
  // Write moves the broken file to main.ini.bak byte for byte and writes a fresh file, which Read
  // then returns.
  ASSERT_TRUE(store.Write("1", "backgrounds/dusk.svg"));
  QFile bak(file + ".bak");
  ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
  EXPECT_EQ(bak.readAll().toStdString(), broken.toStdString());
  EXPECT_EQ(store.Read()->image.toStdString(), "backgrounds/dusk.svg");
}

}  // namespace
}  // namespace tr527
