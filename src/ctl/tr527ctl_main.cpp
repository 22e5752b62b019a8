// tr527ctl: asks the running app over D-Bus, or opens the devices itself when it does not
// run; never both.
#include <json/reader.h>
#include <json/writer.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/registered_messages.h"
#include "base/environment_paths.h"
#include "ctl/ctl_commands.h"
#include "ctl/dbus_names.h"
#include "ctl/direct_host.h"

namespace {

using namespace std::chrono_literals;
using tr527::ctl::Reply;

// The app answers within its devices' time-outs; a wireless device may take 5 s.
constexpr int kDBusTimeoutMs = 20000;

// Whether the app's single-instance socket takes a connection: the app runs, with or
// without a session bus. Connecting and closing says nothing to it.
bool AppInstanceListens() {
  // Without a runtime folder there is no socket to try, so the app counts as not running.
  const std::string folder = tr527::RuntimeFolder();
  if (folder.empty()) return false;
  const std::string path = folder + "/" + tr527::kInstanceMessage + ".socket";
  sockaddr_un addr{};
  // A path that would not fit in sun_path with its terminator counts as no app; the copy below
  // includes the null byte.
  if (path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Only a completed connect counts: a missing socket or one with no listener fails, and the
  // descriptor is closed either way.
  const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return up;
}

Reply AskApp(QDBusConnection& bus, const QStringList& arguments) {
  // Sends the arguments as one string array and blocks up to kDBusTimeoutMs; an error reply, a
  // timeout or a reply without exactly three arguments becomes a device error carrying the D-Bus
  // error message.
  QDBusMessage call = QDBusMessage::createMethodCall(tr527::kDBusService, tr527::kDBusPath,
                                                     tr527::kDBusInterface, tr527::kDBusControl);
  call << arguments;
  const QDBusMessage answer = bus.call(call, QDBus::Block, kDBusTimeoutMs);
  Reply r;
  if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 3) {
    r.code = tr527::ctl::kExitDevice;
    r.error = "the app did not answer: " + answer.errorMessage().toStdString();
    return r;
  }
  // Code, JSON and error are read in the order of the Control signature: i, s, s.
  r.code = answer.arguments()[0].toInt();
  r.error = answer.arguments()[2].toString().toStdString();
  const std::string json = answer.arguments()[1].toString().toStdString();
  Json::CharReaderBuilder b;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  // An empty JSON string leaves data as an empty object; JSON that does not parse overrides the
  // app's code with a device error.
  if (!json.empty() && !reader->parse(json.data(), json.data() + json.size(), &r.data, &errors)) {
    r.code = tr527::ctl::kExitDevice;
    r.error = "the app's answer does not parse: " + errors;
  }
  // Codes outside 0..2 become a device error, so the tool exits only with the codes its help
  // names.
  if (r.code < 0 || r.code > 2) r.code = tr527::ctl::kExitDevice;
  return r;
}

// Serves the commands that only the app can answer (`auto`) when it does not run.
class AppAbsentHost : public tr527::ctl::Host {
 public:
  // Reports no devices and fails every switch at once, so for `auto` only the Host defaults for
  // automatic switching shape the reply.
  std::vector<tr527::CQuilletFamilyDevice*> Devices() override { return {}; }
  const tr527::ProfileList* Profiles(tr527::CQuilletFamilyDevice&) override { return nullptr; }
  void SwitchProfile(tr527::CQuilletFamilyDevice&, int, std::function<void(bool)> done) override {
    done(false);
  }
  void AfterIo(tr527::CQuilletFamilyDevice&, std::function<void()> done) override { done(); }
};

Reply RunDirect(const tr527::ctl::Request& request) {
  tr527::ctl::DirectHost host;
  // Open gets 8 s; the command then gets up to 10 s more, with the UI queue pumped until `done`
  // has set the reply.
  host.Open(8s);
  std::optional<Reply> reply;
  tr527::ctl::Run(host, request, [&reply](Reply r) { reply = std::move(r); });
  // A command that has not called `done` within the 10 s is reported as a device error.
  if (!host.Wait([&] { return reply.has_value(); }, 10s)) {
    Reply r;
    r.code = tr527::ctl::kExitDevice;
    r.error = "the device did not answer in time";
    return r;
  }
  return std::move(*reply);
}

}  // namespace

int main(int argc, char** argv) {
  // Parsing happens before Qt starts, so usage errors, help and version need no D-Bus connection.
  std::vector<std::string> args(argv + 1, argv + argc);
  const tr527::ctl::ParseResult parsed = tr527::ctl::ParseRequest(args);
  if (!parsed.request) {
    // Errors before a command is known print every usage line; later ones print only that
    // command's line, with a newline added since CommandUsage has none.
    const std::string usage = parsed.command.empty()
                                  ? tr527::ctl::UsageText()
                                  : tr527::ctl::CommandUsage(parsed.command) + "\n";
    std::fprintf(stderr, "tr527ctl: %s\n%s", parsed.error.c_str(), usage.c_str());
    return tr527::ctl::kExitUsage;
  }
  const tr527::ctl::Request& request = *parsed.request;
  if (request.help) {
    std::fputs(tr527::ctl::UsageText().c_str(), stdout);
    std::puts(
        "DEVICE is keyboard, mouse, mousepad or headset. Exit codes: 0 ok, 1 device "
        "error, 2 usage error.");
    return 0;
  }
  if (request.version) {
    std::printf("tr527ctl %s\n", TR527_VERSION);
    return 0;
  }

  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  const bool appOnBus = bus.isConnected() && bus.interface() &&
                        bus.interface()->isServiceRegistered(tr527::kDBusService).value();
  Reply reply;
  std::string path;
  // The app gets the original words minus --json and parses them itself; the JSON or text
  // rendering of its reply happens here either way.
  if (appOnBus) {
    path = "app";
    QStringList arguments;
    for (const std::string& a : args)
      if (a != "--json") arguments << QString::fromStdString(a);
    reply = AskApp(bus, arguments);
  } else if (AppInstanceListens()) {
    path = "none";
    reply.code = tr527::ctl::kExitDevice;
    reply.error =
        "the app runs but cannot be reached over D-Bus; close it to use the devices "
        "directly";
  } else if (request.command == "auto") {
    // Nothing to open the devices for: only the app switches profiles by program.
    path = "none";
    // No queue is pumped here, so `reply` holds only what Run delivers before it returns.
    AppAbsentHost host;
    tr527::ctl::Run(host, request, [&reply](Reply r) { reply = std::move(r); });
  } else {
    path = "direct";
    reply = RunDirect(request);
  }

  if (request.json) {
    // On failure the JSON holds only path and error, never partial data; path records which way
    // the request went.
    Json::Value doc = reply.code == 0 ? reply.data : Json::Value(Json::objectValue);
    doc["path"] = path;
    if (reply.code != 0) doc["error"] = reply.error;
    Json::StreamWriterBuilder b;
    b["indentation"] = "  ";
    std::cout << Json::writeString(b, doc) << std::endl;
  } else {
    std::fprintf(stderr, "tr527ctl: %s\n",
                 path == "app"      ? "asked the running app"
                 : path == "direct" ? "opened the devices directly"
                                    : "did nothing");
    // FindCommand cannot return null here: parsing already accepted the command, and help and
    // version returned earlier.
    if (reply.code == 0) std::cout << tr527::ctl::FindCommand(request.command)->text(reply.data);
  }
  if (reply.code != 0) {
    std::fprintf(stderr, "tr527ctl: %s\n", reply.error.c_str());
    // Usage errors reported by the command itself add its usage line, as parse errors do.
    if (reply.code == tr527::ctl::kExitUsage)
      std::fprintf(stderr, "%s\n", tr527::ctl::CommandUsage(request.command).c_str());
  }
  return reply.code;
}
