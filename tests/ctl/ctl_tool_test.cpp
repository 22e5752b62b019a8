// tr527ctl as a user runs it: against the simulated devices on a virtual bus when the app
// does not run, and against the app (over a private D-Bus session bus) when it does.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

#include "profiles/profile_list.h"
#include "profiles/profile_paths.h"
#include "sim/simulated_session.h"
#include "support/app_process.h"
#include "support/private_session_bus.h"

namespace tr527 {
namespace {

using test_support::AppProcess;
using test_support::PrivateSessionBus;

// code stays -1 when the tool times out or does not exit normally, and json is left empty unless
// --json was given.
struct ToolRun {
  int code = -1;
  QByteArray out;
  QByteArray err;
  QJsonObject json;  // parsed stdout of a --json run
};

// Runs the tool with private folders; `bus` "" means no session bus at all.
class Tool {
 public:
  Tool(const QTemporaryDir& home, const QString& bus) {
    env_ = QProcessEnvironment::systemEnvironment();
    env_.remove("DBUS_SESSION_BUS_ADDRESS");
    env_.remove("TR527_VIRTUAL_BUS");
    // Nothing answers here: the tool must not find a user's session bus.
    env_.insert("DBUS_SESSION_BUS_ADDRESS",
                bus.isEmpty() ? QStringLiteral("unix:path=/nonexistent") : bus);
    // Private home, data, config, runtime and temporary folders keep the tool away from the user's
    // profiles and files.
    env_.insert("HOME", home.path());
    env_.insert("XDG_DATA_HOME", home.filePath("data"));
    env_.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env_.insert("XDG_RUNTIME_DIR", home.path());
    env_.insert("TMPDIR", home.filePath("tmp"));
  }
  ToolRun operator()(const QStringList& args) const {
    QProcess p;
    QProcessEnvironment env = env_;
    // The simulated devices of this test, started after the tool was set up.
    if (qEnvironmentVariableIsSet("TR527_VIRTUAL_BUS"))
      env.insert("TR527_VIRTUAL_BUS", qEnvironmentVariable("TR527_VIRTUAL_BUS"));
    p.setProcessEnvironment(env);
    // TR527_BINARY_DIR is a build-time macro joined to the literal to give the path of the built
    // tool.
    p.start(QStringLiteral(TR527_BINARY_DIR "/tr527ctl"), args);
    ToolRun r;
    // A run that is still going after 30 s is killed and returned with code -1.
    if (!p.waitForFinished(30000)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    // Only --json runs are parsed; a parse that fails yields an empty object, so lookups read as
    // null.
    if (args.contains("--json")) r.json = QJsonDocument::fromJson(r.out).object();
    return r;
  }

 private:
  QProcessEnvironment env_;
};

// Returns an empty object when no entry has that name, so lookups on it read as null.
QJsonObject DeviceEntry(const QJsonObject& doc, const QString& name) {
  for (const QJsonValue& v : doc["devices"].toArray())
    if (v.toObject()["device"].toString() == name) return v.toObject();
  return {};
}

// True when the needle occurs as a contiguous run of bytes in hay.
bool Contains(const std::vector<uint8_t>& hay, std::initializer_list<uint8_t> needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// The app is not running: the tool opens the simulated devices itself.
class CtlDirect : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts its own simulated devices; a null session fails SetUp.
    session_ = sim::SimulatedSession::Start("keyboard,mouse,mousepad,headset");
    ASSERT_TRUE(session_);
    // The mouse behind its receiver, charging.
    session_->simulator().device(sim::Family::kMouse).SetPower(42, 1);
  }
  sim::SimDevice& Sim(sim::Family f) { return session_->simulator().device(f); }

  QTemporaryDir home_;
  std::unique_ptr<sim::SimulatedSession> session_;
  // Declared after home_ so home_ is built before the tool reads its path.
  Tool tool_{home_, QString()};
};

TEST_F(CtlDirect, DevicesAndBattery) {
  const ToolRun json = tool_({"devices", "--json"});
  ASSERT_EQ(json.code, 0) << json.err.constData();
  EXPECT_EQ(json.json["path"].toString(), "direct");
  // All four simulated devices must be listed, whichever link each uses.
  ASSERT_EQ(json.json["devices"].toArray().size(), 4);
  const QJsonObject mouse = DeviceEntry(json.json, "mouse");
  EXPECT_EQ(mouse["link"].toString(), "receiver");
  EXPECT_EQ(mouse["battery"].toObject()["level"].toInt(), 42);
  EXPECT_EQ(mouse["battery"].toObject()["state"].toString(), "charging");
  EXPECT_EQ(mouse["profile"].toString(), "profile1");
  EXPECT_EQ(DeviceEntry(json.json, "keyboard")["link"].toString(), "cable");
  // The headset has no battery, so its battery field is null rather than a zero level.
  EXPECT_TRUE(DeviceEntry(json.json, "headset")["battery"].isNull());

  const ToolRun text = tool_({"devices"});
  ASSERT_EQ(text.code, 0);
  EXPECT_TRUE(text.out.contains("42% charging")) << text.out.constData();
  // The notice goes to stderr, so the text on stdout stays the tool's answer alone.
  EXPECT_TRUE(text.err.contains("directly")) << text.err.constData();

  const ToolRun battery = tool_({"battery", "--json"});
  ASSERT_EQ(battery.code, 0);
  ASSERT_EQ(battery.json["devices"].toArray().size(), 1);  // only the mouse runs on battery
  EXPECT_EQ(DeviceEntry(battery.json, "mouse")["battery"].toObject()["level"].toInt(), 42);
  EXPECT_EQ(tool_({"battery"}).out, "mouse 42% charging\n");
}

TEST_F(CtlDirect, ProfileSwitchIsKeptAndWritten) {
  // A second profile, as the profile bar would have made it.
  {
    // Points the list at the test's data folder so the new profile lands where the tool looks, and
    // unsets it afterwards.
    qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
    ProfileList list(GetUserFolder("mouse"), GetFactoryProfilePath("mouse"), 2);
    list.Load();
    ASSERT_EQ(list.Create(), ProfileResult::kDone);
    qunsetenv("XDG_DATA_HOME");
  }
  const ToolRun list = tool_({"profile", "list", "mouse", "--json"});
  ASSERT_EQ(list.code, 0) << list.err.constData();
  const QJsonArray profiles = DeviceEntry(list.json, "mouse")["profiles"].toArray();
  ASSERT_EQ(profiles.size(), 2);

  Sim(sim::Family::kMouse).ClearTrace();
  // The profile name is given in upper case; the answer names profile2, so names are matched
  // without regard to case.
  const ToolRun sw = tool_({"profile", "switch", "mouse", "PROFILE2", "--json"});
  ASSERT_EQ(sw.code, 0) << sw.err.constData();
  EXPECT_EQ(sw.json["profile"].toString(), "profile2");
  // The trace was cleared just before, so any entry comes from this switch.
  EXPECT_FALSE(Sim(sim::Family::kMouse).Trace().empty());  // the mouse was written
  const ToolRun after = tool_({"profile", "list", "mouse"});
  EXPECT_TRUE(after.out.contains("  * profile2")) << after.out.constData();

  const ToolRun missing = tool_({"profile", "switch", "mouse", "nope"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_TRUE(missing.err.contains("no profile named 'nope'"));
}

TEST_F(CtlDirect, LightAndDpiReachTheDevice) {
  const ToolRun light =
      tool_({"light", "keyboard", "--mode", "static", "--colour", "12AB34", "--json"});
  ASSERT_EQ(light.code, 0) << light.err.constData();
  const QJsonObject l = light.json["light"].toObject();
  EXPECT_EQ(l["name"].toString(), "static");
  EXPECT_EQ(l["colour"].toString(), "12AB34");
  EXPECT_TRUE(Contains(Sim(sim::Family::kKeyboard).Bytes(sim::Memory::kSettings),
                       {0xAB, 0x12, 0x34}));  // green, red, blue
  const ToolRun text = tool_({"light", "mousepad", "--mode", "1", "--brightness", "2"});
  ASSERT_EQ(text.code, 0) << text.err.constData();
  EXPECT_TRUE(text.out.startsWith("mousepad: mode 1")) << text.out.constData();

  const std::vector<uint8_t> before = Sim(sim::Family::kMouse).Bytes(sim::Memory::kSettings);
  const ToolRun dpi = tool_({"dpi", "2", "1600", "--json"});
  ASSERT_EQ(dpi.code, 0) << dpi.err.constData();
  EXPECT_EQ(dpi.json["stage"].toInt(), 2);
  EXPECT_EQ(dpi.json["dpi"].toInt(), 1600);
  // Only a change in the settings bytes is checked, not which bytes changed.
  EXPECT_NE(Sim(sim::Family::kMouse).Bytes(sim::Memory::kSettings), before);
  EXPECT_EQ(tool_({"dpi", "3", "800"}).out, "mouse stage 3: 800 DPI\n");

  // A keyboard that refuses the settings write is a device error, not a success.
  Sim(sim::Family::kKeyboard).AddFault({sim::FaultKind::kRejected, 1, 0x06, 0});
  const ToolRun refused = tool_({"light", "keyboard", "--mode", "static"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(refused.err.contains("the keyboard did not take the setting"))
      << refused.err.constData();
}

struct Refusal {
  QStringList args;
  int code;
  const char* message;
};

TEST_F(CtlDirect, BadArgumentsAndAbsentDevices) {
  // With the mouse unplugged, the dpi command fails at run time with code 1 instead of a usage
  // error.
  Sim(sim::Family::kMouse).UnplugAll();
  const Refusal cases[] = {
      {{"dpi", "1", "800"}, 1, "no mouse is connected"},
      {{"dpi", "6", "800"}, 2, "STAGE is 1-5"},
      {{"light", "toaster", "--mode", "1"}, 2, "unknown device"},
      {{"light", "keyboard", "--mode", "99"}, 2, "no light mode '99'"},
      {{"light", "keyboard", "--colour", "red"}, 2, "RRGGBB"},
      {{"light", "keyboard", "--brightness", "6"}, 2, "0-5"},
      {{"light", "keyboard"}, 2, "needs --mode"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"auto", "status"}, 1, "run in the app"},
      {{"auto", "maybe"}, 2, "on, off or status"},
  };
  // Code 2 marks a usage error and must come with the usage text; code 1 is a run-time failure.
  // Both leave stdout empty.
  for (const Refusal& c : cases) {
    const ToolRun r = tool_(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
    if (c.code == 2) {
      EXPECT_TRUE(r.err.contains("Usage: tr527ctl")) << r.err.constData();
    }
    EXPECT_TRUE(r.out.isEmpty());
  }
  // Even on failure a --json run reports the error as JSON on stdout.
  QStringList args = cases[0].args;
  args << "--json";
  const ToolRun json = tool_(args);
  EXPECT_EQ(json.code, 1);
  EXPECT_EQ(json.json["error"].toString(), "no mouse is connected");
}

// The app runs: the tool asks it and leaves the devices alone.
TEST(CtlThroughApp, CommandsGoThroughTheApp) {
  QTemporaryDir home;
  // A private session bus keeps the tool and the app off the user's own bus.
  PrivateSessionBus bus;
  ASSERT_FALSE(bus.Address().isEmpty());
  AppProcess app(home, bus.Address());
  app.Start({"--simulate"});
  const Tool tool(home, bus.Address());
  // The app answers once its devices have started.
  ToolRun devices;
  QElapsedTimer t;
  t.start();
  // Retries for up to 30 s, every 200 ms, until the app reports all four devices.
  while (t.elapsed() < 30000) {
    devices = tool({"devices", "--json"});
    if (devices.json["devices"].toArray().size() == 4) break;
    QThread::msleep(200);
  }
  ASSERT_EQ(devices.json["devices"].toArray().size(), 4) << devices.err.constData();
  EXPECT_EQ(devices.json["path"].toString(), "app");
  EXPECT_TRUE(tool({"devices"}).err.contains("asked the running app"));

  // The mode is given as Breathing and answered as breathing, so mode names are matched without
  // regard to case.
  const ToolRun light = tool({"light", "keyboard", "--mode", "Breathing", "--json"});
  ASSERT_EQ(light.code, 0) << light.err.constData();
  EXPECT_EQ(light.json["light"].toObject()["name"].toString(), "breathing");
  EXPECT_EQ(tool({"dpi", "1", "800"}).out, "mouse stage 1: 800 DPI\n");
  EXPECT_EQ(tool({"dpi", "1", "1200", "--json"}).json["dpi"].toInt(), 1200);
  const ToolRun list = tool({"profile", "list", "keyboard", "--json"});
  ASSERT_EQ(list.code, 0);
  EXPECT_EQ(DeviceEntry(list.json, "keyboard")["profiles"].toArray().size(), 1);
  EXPECT_EQ(tool({"profile", "switch", "keyboard", "profile1"}).out,
            "keyboard now uses profile1\n");
  const ToolRun battery = tool({"battery", "--json"});
  EXPECT_EQ(battery.code, 0) << battery.err.constData();
  // A bad mode is still a usage error, code 2, when the app handles the command.
  EXPECT_EQ(tool({"light", "mouse", "--mode", "77"}).code, 2);
  // Automatic profiles paused and resumed through the app.
  const ToolRun off = tool({"auto", "off", "--json"});
  ASSERT_EQ(off.code, 0) << off.err.constData();
  // toBool's default of true makes a missing field fail this check, and toBool(false) below does
  // the same for "on".
  EXPECT_FALSE(off.json["enabled"].toBool(true));
  EXPECT_TRUE(tool({"auto", "status"}).out.startsWith("automatic profiles paused"));
  EXPECT_TRUE(tool({"auto", "on", "--json"}).json["enabled"].toBool(false));
  // Stop must report a clean exit of the app, code 0.
  EXPECT_EQ(app.Stop(), 0);
}

TEST(CtlThroughApp, AnAppWithoutSessionBusIsNotBypassed) {
  QTemporaryDir home;
  AppProcess app(home, QString());
  app.Start();
  // Waits until the app has written InitWindow, so it is running before the tool is tried.
  ASSERT_TRUE(app.WaitForOutput("InitWindow", 30000));
  const ToolRun r = Tool(home, QString())({"devices", "--json"});
  EXPECT_EQ(r.code, 1);
  // With no bus the tool reports the path as "none" and fails rather than opening the devices
  // while the app runs.
  EXPECT_EQ(r.json["path"].toString(), "none");
  EXPECT_TRUE(r.json["error"].toString().contains("D-Bus"));
  EXPECT_EQ(app.Stop(), 0);
}

}  // namespace
}  // namespace tr527
