/*
 * Serves tr527ctl requests from the running window through a ctl::Host adapter. Devices come from
 * the window's connection manager, profile lists from the profile bars, switches go through the
 * same ProfileBars call as the UI, and auto-switch state comes from AutoSwitch's JSON.
 * MakeControlHandler converts the arguments and parses them. It answers usage problems at once and
 * otherwise runs the request, replying later with compact JSON.
 */
#include "app/ctl_app_host.h"

#include <json/reader.h>
#include <json/writer.h>

#include <QMetaObject>
#include <memory>

#include "app/auto_switch.h"
#include "app/main_wnd.h"
#include "app/profile_bars.h"
#include "ctl/ctl_commands.h"
#include "devices/connection_manager.h"

namespace tr527 {
namespace {

class AppHost : public ctl::Host {
 public:
  explicit AppHost(CMainWnd& window) : window_(window) {}

  std::vector<CQuilletFamilyDevice*> Devices() override {
    std::vector<CQuilletFamilyDevice*> out;
    ConnectionManager* m = window_.Devices();
    // With no connection manager, the list is empty. Otherwise a slot counts only when it has a
    // device, a visible entry and an open command channel.
    for (size_t i = 0; m && i < kDefinitionCount; ++i) {
      CQuilletFamilyDevice* d = m->Device(i);
      if (d && m->EntryVisible(static_cast<int>(i)) && d->CommandChannel().IsOpen())
        out.push_back(d);
    }
    return out;
  }
  const ProfileList* Profiles(CQuilletFamilyDevice& device) override {
    ui::CDeviceProfileUI* bar = Bar(device);
    return bar ? bar->List() : nullptr;
  }
  void SwitchProfile(CQuilletFamilyDevice& device, int index,
                     std::function<void(bool)> done) override {
    const ProfileList* list = Profiles(device);
    // An index outside the list fails at once: with 3 profiles, index 3 or -1 gives done(false).
    if (!list || index < 0 || index >= list->Count()) return done(false);
    // As if chosen in the bar's selector.
    const std::string id = list->Entries()[static_cast<size_t>(index)].id;
    if (!window_.Profiles()->SwitchToProfile(device, id)) return done(false);
    // The result waits for the device's queued I/O. It succeeds only with the channel still open
    // and a nonzero last write result.
    AfterIo(device, [&device, done] {
      bool ok = device.CommandChannel().IsOpen();
      ok = ok && device.LastWriteResult() != 0;
      done(ok);
    });
  }
  void AfterIo(CQuilletFamilyDevice& device, std::function<void()> done) override {
    // The window joins the devices' workers before it goes.
    CMainWnd* window = &window_;
    device.PostIo([window, done = std::move(done)] {
      // The device worker runs the posted job, and the queued call brings `done` back to the
      // window's thread.
      QMetaObject::invokeMethod(window, done, Qt::QueuedConnection);
    });
  }
  void LightShown(CQuilletFamilyDevice& device) override { device.RefreshLightPage(); }
  std::optional<Json::Value> AutoSwitchState() override {
    if (!window_.Auto()) return std::nullopt;
    // AutoSwitch produces Qt JSON text, which is parsed again into a jsoncpp value. A parse
    // failure gives no state.
    const std::string text = window_.Auto()->StatusJson().toStdString();
    Json::Value state;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &state, nullptr))
      return std::nullopt;
    return state;
  }
  bool SetAutoSwitch(bool on) override {
    if (!window_.Auto()) return false;
    // The tool's "on" means not paused.
    window_.Auto()->SetPaused(!on);
    return true;
  }

 private:
  ui::CDeviceProfileUI* Bar(CQuilletFamilyDevice& device) {
    return window_.Profiles() ? window_.Profiles()->BarOf(&device) : nullptr;
  }

  CMainWnd& window_;
};

QString Compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  // An empty indentation writes the whole reply on one line.
  b["indentation"] = "";
  return QString::fromStdString(Json::writeString(b, v));
}

}  // namespace

ExternalMessages::ControlHandler MakeControlHandler(CMainWnd& window) {
  // The handler and each pending reply callback hold the shared host, so it lives as long as a
  // request is running.
  auto host = std::make_shared<AppHost>(window);
  return [host](const QStringList& arguments, ExternalMessages::ControlReply reply) {
    std::vector<std::string> args;
    for (const QString& a : arguments) args.push_back(a.toStdString());
    const ctl::ParseResult parsed = ctl::ParseRequest(args);
    // A request that failed to parse, or that asks for help or the version, gets the usage exit
    // code with the parser's message.
    if (!parsed.request || parsed.request->help || parsed.request->version) {
      reply(ctl::kExitUsage, QString(), QString::fromStdString(parsed.error));
      return;
    }
    ctl::Run(*host, *parsed.request, [host, reply](ctl::Reply r) {
      reply(r.code, Compact(r.data), QString::fromStdString(r.error));
    });
  };
}

}  // namespace tr527
