#pragma once
// The main window with its devices on the simulator's virtual bus, user data in a scratch
// folder: what the app tests that drive real device pages share.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "app/main_wnd.h"
#include "devices/connection_manager.h"
#include "link/hid_interfaces.h"
#include "link/virtual_bus.h"
#include "sim/simulator.h"
#include "ui/control_factory.h"
#include "ui/skin_resources.h"

namespace tr527::test_support {

class EnglishOnlyStore : public LanguageStore {
 public:
  std::optional<int> ReadLanguageId() override { return 1033; }
  bool WriteLanguageId(int) override { return true; }
};

class SimulatedApp {
 public:
  static void LoadSkin() {
    ui::RegisterCustomControls();
    ui::SkinResources::Instance().Load();
  }
  // Bus, data folder and simulator; the window comes with Start.
  void SetUp() {
    ASSERT_TRUE(dir_.isValid());
    bus_ = (dir_.path() + "/bus").toStdString();
    ASSERT_TRUE(link::CreateVirtualBus(bus_));
    qputenv(link::kVirtualBusVariable, QByteArray::fromStdString(bus_));
    qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toUtf8());
    sim_ = std::make_unique<sim::Simulator>(bus_);
  }
  void TearDown() {
    window_.reset();
    sim_.reset();
    qunsetenv(link::kVirtualBusVariable);
    qunsetenv("XDG_DATA_HOME");
  }
  void Start() {
    window_.reset();
    window_ = std::make_unique<CMainWnd>(&store_, true);
    ASSERT_TRUE(window_->Create("XML_MAIN", "root"));
    window_->show();
  }
  CMainWnd& Window() { return *window_; }
  sim::Simulator& Sim() { return *sim_; }
  QString Folder() const { return dir_.path(); }
  CQuilletFamilyDevice* Keyboard() { return window_->Devices()->Device(1); }
  void PlugKeyboard() {
    ASSERT_TRUE(sim_->Plug(sim::Family::kKeyboard, sim::LinkChoice::kCable));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Keyboard()->LightThreadRunning(); }, 5000));
  }

 private:
  QTemporaryDir dir_;
  std::string bus_;
  EnglishOnlyStore store_;
  std::unique_ptr<sim::Simulator> sim_;
  std::unique_ptr<CMainWnd> window_;
};

}  // namespace tr527::test_support
