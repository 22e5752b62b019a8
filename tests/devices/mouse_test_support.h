/*
 * Test doubles for the mouse settings page and the device bar, plus helpers that open a device's
 * command channel on a simulated link and read back the requests the simulated device traced.
 * FakeMousePage keeps every control's state in one map keyed by control name. The code under test
 * writes through the MousePageView overrides, and tests read or preset the same state through
 * operator[]. Once OpenCommandChannel has opened the channel the way a connection would, Requests
 * and SettingsWrite parse the 64-byte request reports from the device's trace.
 */
#pragma once
// A mouse or mousepad on the simulator's bus, and a mouse page that keeps its controls'
// state in maps, for the device tests.

#include <map>
#include <string>
#include <vector>

#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"
#include "sim/sim_test_support.h"

namespace tr527::testing {

class FakeMousePage : public MousePageView {
 public:
  // The sensitivity page's five stages, the report-rate options and the pointer controls.
  FakeMousePage() {
    // Each of the five stage indices, 0 to 4, gets six controls named as prefix plus index, for
    // example DPI_slider_0 through DPI_slider_4. The same index also names one report-rate option.
    for (int k = 0; k < 5; ++k) {
      for (const char* p : {"DPI_layout_", "DPI_enable_check_", "DPI_select_check_", "DPI_slider_",
                            "DPI_edit_", "DPI_color_option_"})
        controls[p + std::to_string(k)] = {};
      controls["polling_rate_option_" + std::to_string(k)] = {};
    }
    for (const char* n :
         {"scrolls_page_check", "scroll_speed_slider", "mouse_device_seting_layout"})
      controls[n] = {};
    // options is already filled here because default member initialisers run before the
    // constructor body. The map is case-sensitive, so the second spelling is found only as
    // written.
    for (const std::string& n : options) controls[n] = {};
  }
  // One control's whole state. A default Control (zeros, empty text, enabled, not selected,
  // inactive) is what the getters return for an unregistered name.
  struct Control {
    int minimum = 0, maximum = 0, value = 0;
    std::string text;
    bool selected = false, enabled = true, active = false;
    uint32_t colour = 0;
  };
  std::map<std::string, Control> controls;
  // The settings tabs and the options that choose them, as a layout may spell them.
  int tabCount = 2;
  // Stays -1 until SelectItem is called for mouse_device_seting_layout.
  int tabShown = -1;
  std::vector<std::string> options = {"mouse_device_seting_option_0",
                                      "Mouse_Device_Seting_Option_1"};

  // The setters silently ignore unregistered names through Find, and the getters return defaults
  // through Get, so HasControl is the only override that tells a missing control apart.
  bool HasControl(const std::string& n) const override { return controls.count(n) != 0; }
  void SetRange(const std::string& n, int lo, int hi) override {
    if (auto* c = Find(n)) c->minimum = lo, c->maximum = hi;
  }
  void SetValue(const std::string& n, int v) override {
    if (auto* c = Find(n)) c->value = v;
  }
  int Value(const std::string& n) const override { return Get(n).value; }
  int Maximum(const std::string& n) const override { return Get(n).maximum; }
  void SetText(const std::string& n, const std::string& t) override {
    if (auto* c = Find(n)) c->text = t;
  }
  std::string Text(const std::string& n) const override { return Get(n).text; }
  void SetSelected(const std::string& n, bool s) override {
    if (auto* c = Find(n)) c->selected = s;
  }
  bool Selected(const std::string& n) const override { return Get(n).selected; }
  void SetEnabled(const std::string& n, bool e) override {
    if (auto* c = Find(n)) c->enabled = e;
  }
  void SetSliderActive(const std::string& n, bool a) override {
    if (auto* c = Find(n)) c->active = a;
  }
  void SetColour(const std::string& n, uint32_t argb) override {
    if (auto* c = Find(n)) c->colour = argb;
  }
  uint32_t Colour(const std::string& n) const override { return Get(n).colour; }
  // Only the settings layout has items. Every other name reports 0 items, and SelectItem ignores
  // it.
  int ItemCount(const std::string& n) const override {
    return n == "mouse_device_seting_layout" ? tabCount : 0;
  }
  void SelectItem(const std::string& n, int i) override {
    if (n == "mouse_device_seting_layout") tabShown = i;
  }
  // Only mouse_option_layout has children. The result is a copy of options, so a test can change
  // the spellings before the page is read.
  std::vector<std::string> OptionChildren(const std::string& n) const override {
    return n == "mouse_option_layout" ? options : std::vector<std::string>{};
  }

  // Unlike the overrides, at() throws std::out_of_range for a name the constructor did not
  // register, so a mistyped name in a test fails loudly.
  Control& operator[](const std::string& n) { return controls.at(n); }

 private:
  Control* Find(const std::string& n) {
    auto it = controls.find(n);
    return it == controls.end() ? nullptr : &it->second;
  }
  // Returns a copy so the const getters never insert into the map.
  Control Get(const std::string& n) const {
    auto it = controls.find(n);
    return it == controls.end() ? Control{} : it->second;
  }
};

// Keeps the timers armed.
class RecordingEntry : public DeviceBarEntry {
 public:
  // Each ArmTimer call is appended as (id, ms) in call order. KillTimer removes nothing, so killed
  // timers stay in the list.
  std::vector<std::pair<int, int>> armed;
  void ArmTimer(int id, int ms) override { armed.emplace_back(id, ms); }
  void KillTimer(int) override {}
  bool IsSelected() const override { return true; }
  bool IsVisible() const override { return true; }
};

// Opens the device's command channel on the simulated link, as the connection manager does.
inline bool OpenCommandChannel(CQuilletUSBDevice& d, sim::SimDevice& device, sim::LinkKind link) {
  // A receiver link uses the wireless link, and every other link kind uses the wired one. If
  // opening fails, the function returns false before the mode or the open flag is touched.
  auto& ch = d.CommandChannel();
  const bool receiver = link == sim::LinkKind::kReceiver;
  auto& l = receiver ? ch.WirelessLink() : ch.WiredLink();
  if (!l.Open(sim::testing::InterfacePath(device, link, sim::testing::kCommandCollection), true,
              true))
    return false;
  // Only mouse-family devices get a mode here: 2 for a receiver, 1 otherwise. Other families keep
  // whatever mode the channel already had.
  if (device.family() == sim::Family::kMouse) ch.SetWirelessMode(receiver ? 2 : 1);
  ch.SetOpen(true);
  return true;
}

// Command requests the device saw, as (command, length, address).
struct Request {
  uint8_t command;
  uint8_t length;
  uint16_t address;
  // Defaulted equality lets tests compare whole vectors of requests with EXPECT_EQ.
  friend bool operator==(const Request&, const Request&) = default;
};
inline std::vector<Request> Requests(const sim::SimDevice& d) {
  std::vector<Request> out;
  // Only 64-byte request reports with byte 0 equal to 0x04 count. The command is byte 3 and the
  // length byte 4; the address is little-endian in bytes 5 and 6, so 0x34, 0x12 gives 0x1234.
  for (const sim::TraceEntry& e : d.Trace())
    if (e.kind == sim::TraceKind::kRequest && e.bytes.size() == 64 && e.bytes[0] == 0x04)
      out.push_back({e.bytes[3], e.bytes[4], static_cast<uint16_t>(e.bytes[5] | e.bytes[6] << 8)});
  return out;
}
// The payload of every CMD_WRITE_SETTINGS request, joined, and the first address.
inline std::pair<uint16_t, std::vector<uint8_t>> SettingsWrite(const sim::SimDevice& d) {
  // 0xFFFF marks that no write has been seen yet. It stays in the result, with an empty payload,
  // when the trace holds no such request.
  std::pair<uint16_t, std::vector<uint8_t>> out{0xFFFF, {}};
  for (const sim::TraceEntry& e : d.Trace()) {
    if (e.kind != sim::TraceKind::kRequest || e.bytes.size() != 64 || e.bytes[3] != 0x06) continue;
    if (out.first == 0xFFFF) out.first = static_cast<uint16_t>(e.bytes[5] | e.bytes[6] << 8);
    // Each request adds byte-4 many bytes starting at byte 8, so lengths 56 and 10 join to 66
    // bytes. The address comes only from the first matching request.
    out.second.insert(out.second.end(), e.bytes.begin() + 8, e.bytes.begin() + 8 + e.bytes[4]);
  }
  return out;
}

}  // namespace tr527::testing
