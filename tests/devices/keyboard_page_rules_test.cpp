// The keyboard's own rules on top of the base page operations: the Fn key picture follows
// the function page, and the music lighting choice reaches the document.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "devices/family_devices.h"

namespace tr527 {
namespace {

// Page view stub: it offers one key light panel whose children come from panel, and it records
// each SetPanelChildEnabled call in enabled so the test can see which key pictures were touched.
class KeyPanelPage : public DevicePageView {
 public:
  std::vector<PageControl> panel;
  // Maps a panel child index to the last enabled value it was given; a missing entry means no call
  // reached that child.
  std::map<int, bool> enabled;
  std::vector<PageControl> ContainerChildren() const override {
    return {{"SelectPanel", "keyboard_device_key_light", ""}};
  }
  std::vector<PageControl> PanelChildren(int) const override { return panel; }
  void SetLightColour(int, uint32_t, uint8_t, bool) override {}
  bool IsPanelChildVisible(int) const override { return true; }
  void SetPanelChildEnabled(int child, bool on) override { enabled[child] = on; }
  bool SelectFunctionTabs(int, int) override { return true; }
  void RepaintKeyPanel() override {}
};

TEST(KeyboardPageRules, TheFnKeyFollowsTheFunctionPage) {
  KeyPanelPage page;
  // Child 0 is key_3 and child 1 is key_110, so binding should map key 110 to child 1.
  page.panel = {{"DeviceKeyButton", "key_3", ""}, {"DeviceKeyButton", "key_110", ""}};
  CQuilletKeyboardDevice kb;
  kb.SetPageView(&page);
  kb.SetModelName("XML/DeviceXml/keyboarddevice.xml");
  kb.SetKeyCount(126);
  kb.BindPage();
  ASSERT_EQ(kb.KeyButtons().at(110), 1);

  struct Row {
    int page;
    bool touched;
    bool enabled;
  } rows[] = {{2, true, false}, {1, true, true}, {3, false, false}, {8, false, false}};
  for (const Row& r : rows) {
    page.enabled.clear();
    kb.ShowFunctionPage(r.page);
    EXPECT_EQ(kb.GetFunctionPage(), r.page);
    ASSERT_EQ(page.enabled.count(1), r.touched ? 1u : 0u) << "page " << r.page;
    if (r.touched) {
      EXPECT_EQ(page.enabled[1], r.enabled) << "page " << r.page;
    }
    EXPECT_EQ(page.enabled.count(0), 0u) << "other keys keep their state";
  }

  // BindPage is never called here, so the device has no key buttons to enable.
  CQuilletKeyboardDevice unbound;  // no key pictures: nothing to enable
  unbound.SetPageView(&page);
  page.enabled.clear();
  unbound.ShowFunctionPage(2);
  EXPECT_TRUE(page.enabled.empty());
}

TEST(KeyboardPageRules, TheMusicLightingChoiceReachesTheDocument) {
  CQuilletKeyboardDevice kb;
  AudioLightSetting s;
  s.AudioMode = 2;
  s.FgColorR = 200;
  s.SevenColorFlags = 1;
  kb.SetAudioLightSetting(s);
  EXPECT_EQ(kb.GetAudioLightSetting(false), s);
  EXPECT_EQ(kb.Document().GetAudioLightInfo(), s) << "a save keeps the choice";
}

}  // namespace
}  // namespace tr527
