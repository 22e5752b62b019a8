// The headset's audio and voice changer pages from their shipped layouts, offscreen, bound to
// a headset whose library talks to a private sound server: what the user does on the pages
// reaches the server, and without a server the pages say so and take nothing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <chrono>
#include <thread>

#include "app/headset_page.h"
#include "audio/pulse_filters.h"
#include "devices/headset_device.h"
#include "support/pulse_test_server.h"
#include "ui/control_factory.h"
#include "ui/notify.h"
#include "ui/skin_loader.h"

namespace tr527 {
namespace {

using test_support::PulseTestServer;

// Until `text` shows in the output of `pactl args` (the library writes on its worker).
bool ServerShows(const PulseTestServer& server, const std::string& args, const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    if (server.PactlOutput(args).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// What the main window's notifications carry for a control the user changed.
ui::TNotifyUI Notice(QWidget* sender, const char* type, intptr_t wParam) {
  ui::TNotifyUI msg;
  msg.sType = QString::fromLatin1(type);
  msg.pSender = sender;
  msg.senderName = sender->objectName();
  msg.wParam = wParam;
  return msg;
}

template <typename T>
T* Child(const HeadsetPage& page, const char* name) {
  T* w = page.Page()->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

TEST(HeadsetPageTest, ThePagesChangeTheSoundServer) {
  PulseTestServer server;
  std::string error;
  ASSERT_TRUE(
      server.Start({"module-null-sink sink_name=hs_out sink_properties='device.vendor.id=0c76 "
                    "device.product.id=1630'",
                    "module-null-sink sink_name=hs_in",
                    "module-remap-source source_name=hs_mic master=hs_in.monitor "
                    "source_properties='device.vendor.id=0c76 device.product.id=1630'"},
                   &error))
      << error;
  qputenv("PULSE_SERVER", QByteArray::fromStdString(server.Server()));
  ui::RegisterCustomControls();
  ui::SkinLoader loader;
  QWidget parent;
  std::vector<QString> messages;
  {
    CQuilletHS6533Device headset;
    HeadsetPage page(loader, &parent, headset, [&](const QString& m) { messages.push_back(m); });
    ASSERT_NE(page.Page(), nullptr);
    ASSERT_TRUE(headset.Audio() && headset.Audio()->Available());
    EXPECT_TRUE(Child<QWidget>(page, "hs_audio_unavailable_note")->isHidden());

    auto* rock = Child<QAbstractButton>(page, "6533_eq_option_2");
    rock->setChecked(true);
    EXPECT_TRUE(page.Notify(Notice(rock, ui::notify_type::kSelectChanged, 1)));
    EXPECT_TRUE(ServerShows(server, "list modules short",
                            "label=Eq10X2 control=7,11,6,-3,-11,-1,6,13,6,13"));
    EXPECT_TRUE(ServerShows(server, "get-default-sink", "tr527_headset_eq"));
    EXPECT_EQ(Child<QSlider>(page, "6533_eq_hz_slider_4")->value(), -11);
    EXPECT_EQ(Child<QLabel>(page, "6533_eq_hz_value_4")->text(), "-11");
    EXPECT_EQ(page.Voice()->CurveBands()[9], 13);

    auto* mic = Child<QSlider>(page, "6533_MicIn_slider");
    mic->setValue(37);
    EXPECT_TRUE(page.Notify(Notice(mic, ui::notify_type::kValueChanged, 37)));
    EXPECT_TRUE(ServerShows(server, "get-source-volume hs_mic", "37%"));

    auto* voiceOn = Child<QAbstractButton>(page, "magic_enable_option");
    voiceOn->setChecked(true);
    EXPECT_TRUE(page.Notify(Notice(voiceOn, ui::notify_type::kSelectChanged, 1)));
    EXPECT_TRUE(ServerShows(server, "list sources short", audio::kVoiceSource));
    EXPECT_TRUE(Child<QWidget>(page, "magic_option_layout")->isEnabled());

    // A name the list has already (without case) is refused and told.
    auto* save = Child<QAbstractButton>(page, "hs_EQ_btn_save");
    page.Voice()->ShowCustomName("Mine");
    page.Notify(Notice(save, ui::notify_type::kClick, 0));
    page.Voice()->ShowCustomName("MINE");
    page.Notify(Notice(save, ui::notify_type::kClick, 0));
    EXPECT_EQ(page.Voice()->CustomNameCount(), 1);
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("message_text_5")});
    headset.StopWorkers();
  }
  // The headset and its library are gone, and our filters with them.
  EXPECT_EQ(server.PactlOutput("list modules short").find("tr527_"), std::string::npos);
  qunsetenv("PULSE_SERVER");
}

TEST(HeadsetPageTest, WithoutASoundServerThePagesSaySoAndStayInert) {
  qputenv("PULSE_SERVER", "unix:/nonexistent/tr527-no-sound-server");
  ui::RegisterCustomControls();
  ui::SkinLoader loader;
  QWidget parent;
  CQuilletHS6533Device headset;
  HeadsetPage page(loader, &parent, headset, nullptr);
  ASSERT_NE(page.Page(), nullptr);
  EXPECT_FALSE(Child<QWidget>(page, "hs_audio_unavailable_note")->isHidden());
  EXPECT_FALSE(Child<QWidget>(page, "hs_audio_body")->isEnabled());
  EXPECT_FALSE(Child<QWidget>(page, "magic_unavailable_note")->isHidden());
  EXPECT_FALSE(Child<QWidget>(page, "magic_body")->isEnabled());
  headset.StopWorkers();
  qunsetenv("PULSE_SERVER");
}

// Choices outside the range leave every option of the group unselected.
TEST(HeadsetPageTest, ChoicesOutOfRangeSelectNothing) {
  qputenv("PULSE_SERVER", "unix:/nonexistent/tr527-no-sound-server");
  ui::RegisterCustomControls();
  ui::SkinLoader loader;
  QWidget parent;
  CQuilletHS6533Device headset;
  HeadsetPage page(loader, &parent, headset, nullptr);
  ASSERT_NE(page.Page(), nullptr);
  auto checked = [&](const char* prefix, int count) {
    int n = 0;
    for (int k = 1; k <= count; ++k)
      n += Child<QAbstractButton>(page, (prefix + std::to_string(k)).c_str())->isChecked();
    return n;
  };
  struct Case {
    int shown;
    int selected;
  };
  for (const Case c : {Case{3, 1}, Case{0, 0}, Case{14, 0}, Case{13, 1}}) {
    page.Voice()->ShowEqChoice(c.shown);
    EXPECT_EQ(checked("6533_eq_option_", 13), c.selected) << c.shown;
    EXPECT_EQ(page.Voice()->ShownEqChoice(), c.selected ? c.shown : 0);
  }
  for (const Case c : {Case{2, 1}, Case{5, 0}, Case{0, 0}}) {
    page.Magic()->ShowVoice(c.shown);
    EXPECT_EQ(checked("magic_option_", 4), c.selected) << c.shown;
  }
  headset.StopWorkers();
  qunsetenv("PULSE_SERVER");
}

// The function tabs: lighting, audio and voice changer share the inner stack; the surround
// tab (8) has a page of its own that only tells what the surround does, and leaving it shows
// the inner stack again.
TEST(HeadsetPageTest, EachFunctionTabShowsItsPageAndTheSurroundItsOwn) {
  qputenv("PULSE_SERVER", "unix:/nonexistent/tr527-no-sound-server");
  ui::RegisterCustomControls();
  ui::SkinLoader loader;
  QWidget parent;
  CQuilletHS6533Device headset;
  HeadsetPage page(loader, &parent, headset, nullptr);
  ASSERT_NE(page.Page(), nullptr);
  auto* outer = Child<QStackedWidget>(page, "device_function_switch");
  auto* inner = Child<QStackedWidget>(page, "device_key_function_switch");
  ASSERT_TRUE(outer && inner);
  auto shown = [&] {
    QWidget* w = outer->currentWidget();
    return (w && w->isAncestorOf(inner) ? inner->currentWidget() : w)->objectName();
  };
  const struct {
    int tab;
    const char* page;
  } cases[] = {{1, "hs6533_light_page"},    {6, "Voice6533ControlItem"},
               {7, "MagicControlItem"},     {8, "hs6533_surround_page"},
               {6, "Voice6533ControlItem"}, {8, "hs6533_surround_page"},
               {1, "hs6533_light_page"}};
  for (const auto& c : cases) {
    headset.ShowFunctionPage(c.tab);
    EXPECT_EQ(shown(), QLatin1String(c.page)) << c.tab;
  }
  // Nothing on the surround page can be changed: it shows the default, off.
  auto* state = Child<QAbstractButton>(page, "hs_surround_state");
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(state->isChecked());
  EXPECT_FALSE(state->isEnabled());
  headset.StopWorkers();
  qunsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace tr527
