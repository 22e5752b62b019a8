/*
 * Turns one text line into one answer line for the simulator. Execute splits the line into words,
 * checks the verb and the device name, then acts on the named SimDevice or on the Simulator and
 * formats the result. Successful answers begin with "ok", and failures go through Error and begin
 * with "error: ". A blank or '#' line yields an empty string, which the main loop does not print.
 * DescribeDevice, DescribeTrace and HexBytes are exported and build the text of most successful
 * answers.
 */
#include "sim/command_shell.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "link/virtual_bus.h"

namespace tr527::sim {

namespace {

// Starts with "ok" so that help counts as a successful answer line, like every other reply.
constexpr const char* kHelp =
    "ok commands: plug NAME, unplug NAME, cable NAME on|off, receiver NAME on|off, "
    "switch NAME on|off, notify NAME CODE [cable|receiver], "
    "fault NAME busy|rejected|silent|delay=MS|foreign|other [COUNT] [COMMAND], "
    "fault NAME clear, power NAME LEVEL STATE [PHONE], dump NAME [MEMORY|registers|trace], quit";

// Splits on spaces, tabs and carriage returns, so a line ending in CRLF loses its trailing '\r',
// and runs of separators produce no empty words. The views point into line and stay valid only
// while it lives. Example: "plug  keyboard\r" gives {"plug", "keyboard"}.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Decimal or 0x-hexadecimal, within [0, max].
std::optional<unsigned long> Number(std::string_view word, unsigned long max) {
  if (word.empty() || word.size() > 16) return std::nullopt;
  const std::string text(word);
  // strtoul would accept a sign and wrap "-1" to a huge value, so signs are refused before
  // parsing.
  if (text[0] == '-' || text[0] == '+') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  // Base 0 takes the radix from the text: "0x1f" and "31" both give 31, and a leading zero means
  // octal, so "010" gives 8.
  const unsigned long value = std::strtoul(text.c_str(), &end, 0);
  // errno catches overflow, the end check refuses trailing text such as "12x", and max bounds the
  // result; any of these gives nullopt.
  if (errno != 0 || end != text.c_str() + text.size() || value > max) return std::nullopt;
  return value;
}

std::optional<bool> OnOff(std::string_view word) {
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

std::string Error(const std::string& text) { return "error: " + text; }

std::string Hex16(unsigned value) {
  char text[12];  // "0x" and up to eight digits
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

}  // namespace

// Each byte becomes two lowercase hex digits, with single spaces between bytes and none at the
// ends. So {0x04, 0x01} gives "04 01", and an empty vector gives an empty string.
std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  char text[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(text, sizeof text, "%02x", bytes[i]);
    if (i > 0) out += ' ';
    out += text;
  }
  return out;
}

std::string DescribeTrace(const std::vector<TraceEntry>& trace) {
  // Only the last kShown entries are printed after the total. With 12 entries the loop starts at
  // index 4 and prints entries 4 to 11.
  static constexpr size_t kShown = 8;
  std::string out = std::to_string(trace.size());
  for (size_t i = trace.size() > kShown ? trace.size() - kShown : 0; i < trace.size(); ++i) {
    const TraceEntry& e = trace[i];
    // Indexed by the entry kind's numeric value, so the order here must match that enum.
    static constexpr const char* kKinds[] = {"request", "reply", "notify"};
    out += " | " + std::to_string(e.time.count()) + "ms " + std::string(LinkName(e.link)) + " " +
           kKinds[static_cast<size_t>(e.kind)] + " " + HexBytes(e.bytes);
  }
  return out;
}

std::string DescribeDevice(SimDevice& device) {
  const FirmwareCounters c = device.Counters();
  const auto settings = device.Bytes(Memory::kSettings);
  const auto power = device.Bytes(Memory::kPower);
  auto state = [&](LinkKind link) -> std::string {
    if (link == LinkKind::kReceiver && !HasReceiver(device.family())) return "none";
    return device.IsPlugged(link) ? "plugged" : "absent";
  };
  std::string out = "ok " + std::string(FamilyName(device.family()));
  out += " cable=" + state(LinkKind::kCable);
  out += " receiver=" + state(LinkKind::kReceiver);
  out += std::string(" switch=") + (device.SwitchedOn() ? "on" : "off");
  out += " slot=" + std::to_string(settings.empty() ? 0 : settings[0]);
  out += " config=" + std::to_string(c.configBegin) + "/" + std::to_string(c.configEnd);
  out += " light_control=" + std::to_string(c.lightControlOn);
  out += " frames=" + std::to_string(c.frames);
  out += " light_reports=" + std::to_string(c.headsetReports);
  out += " bad_light_reports=" + std::to_string(c.badLightReports);
  out += " rejected=" + std::to_string(c.rejected);
  out += " ignored=" + std::to_string(c.ignoredReports);
  out += " faults=" + std::to_string(device.PendingFaults());
  // Power is shown only when that memory holds at least its first two bytes.
  if (power.size() >= 2) {
    out += " power=" + std::to_string(power[0]) + "," + std::to_string(power[1]);
  }
  return out;
}

std::string CommandShell::Execute(std::string_view line) {
  const auto words = Split(line);
  // Blank lines and lines whose first word starts with '#' return an empty answer.
  if (words.empty() || words[0].starts_with("#")) return {};
  const std::string_view verb = words[0];
  if (verb == "quit") {
    quit_ = true;
    return "ok bye";
  }
  if (verb == "help") return kHelp;
  // The verb is checked before the device name, so a misspelt command reports itself instead of
  // producing a device error.
  static constexpr std::string_view kVerbs[] = {"plug",   "unplug", "cable", "receiver", "switch",
                                                "notify", "fault",  "power", "dump"};
  if (std::find(std::begin(kVerbs), std::end(kVerbs), verb) == std::end(kVerbs)) {
    return Error("unknown command '" + std::string(verb) + "' (try help)");
  }
  if (words.size() < 2) return Error("usage: " + std::string(verb) + " NAME ... (try help)");
  const std::optional<Family> family = ParseFamily(words[1]);
  if (!family) {
    return Error("unknown device '" + std::string(words[1]) +
                 "' (keyboard, mouse, mousepad, headset)");
  }
  const std::string name(words[1]);
  SimDevice& device = simulator_.device(*family);
  std::string why;

  // Each branch below requires an exact word count. A known verb with the wrong count falls
  // through to the final "bad command" error.
  if (verb == "plug" && words.size() == 2) {
    if (!simulator_.Plug(*family, plugLinks_, &why)) return Error(why);
    return DescribeDevice(device);
  }
  if (verb == "unplug" && words.size() == 2) {
    simulator_.Unplug(*family);
    return DescribeDevice(device);
  }
  if ((verb == "cable" || verb == "receiver" || verb == "switch") && words.size() == 3) {
    const std::optional<bool> on = OnOff(words[2]);
    if (!on) return Error("expected on or off");
    if (verb == "switch") {
      device.SetSwitchedOn(*on);
      return DescribeDevice(device);
    }
    const LinkKind link = verb == "cable" ? LinkKind::kCable : LinkKind::kReceiver;
    if (*on) {
      // The bus folder is created again before plugging. The short-circuit keeps Plug from running
      // when that creation fails, and why holds the message of whichever step failed.
      if (!link::CreateVirtualBus(simulator_.busFolder(), &why) || !device.Plug(link, &why)) {
        return Error(why);
      }
    } else {
      device.Unplug(link);
    }
    return DescribeDevice(device);
  }
  if (verb == "notify" && (words.size() == 3 || words.size() == 4)) {
    const auto code = Number(words[2], kMaxNotificationCode);
    if (!code) return Error("CODE must be a number up to 0x1fff");
    std::optional<LinkKind> link;
    if (words.size() == 4) {
      if (words[3] == "cable") {
        link = LinkKind::kCable;
      } else if (words[3] == "receiver") {
        link = LinkKind::kReceiver;
      } else {
        return Error("expected cable or receiver");
      }
    }
    // A negative host count means the device had no link to send on. Otherwise the count is echoed
    // as hosts=.
    const int hosts = device.Notify(static_cast<uint16_t>(*code), link);
    if (hosts < 0) return Error(name + " has no link to send on");
    return "ok notified " + name + " " + Hex16(static_cast<unsigned>(*code)) +
           " hosts=" + std::to_string(hosts);
  }
  if (verb == "fault" && words.size() >= 3 && words.size() <= 5) {
    if (words[2] == "clear" && words.size() == 3) {
      device.ClearFaults();
      return "ok faults cleared " + name;
    }
    std::optional<Fault> fault = ParseFaultKind(words[2]);
    if (!fault) return Error("KIND: busy, rejected, silent, delay=MS, foreign, other");
    if (words.size() >= 4) {
      const auto count = Number(words[3], 100000);
      // COUNT must be at least 1, and the cap of 100000 keeps the cast to int in range.
      if (!count || *count == 0) return Error("COUNT must be a number from 1");
      fault->count = static_cast<int>(*count);
    }
    if (words.size() == 5) {
      const auto command = Number(words[4], 0xFF);
      if (!command) return Error("COMMAND must be a command id up to 0xff");
      fault->command = static_cast<int>(*command);
    }
    device.AddFault(*fault);
    return "ok fault " + name + " " + std::string(words[2]) +
           " count=" + std::to_string(fault->count) +
           (fault->command >= 0 ? " command=" + Hex16(static_cast<unsigned>(fault->command))
                                : std::string(" command=any"));
  }
  if (verb == "power" && (words.size() == 4 || words.size() == 5)) {
    const auto level = Number(words[2], 100);
    const auto state = Number(words[3], 2);
    // Level runs from 0 to 100 and state from 0 to 2. PHONE is optional and is passed as nullopt
    // when absent.
    if (!level || !state) return Error("LEVEL 0-100, STATE 0 powered, 1 charging, 2 battery");
    std::optional<uint8_t> phone;
    if (words.size() == 5) {
      const auto value = Number(words[4], 0xFF);
      if (!value) return Error("PHONE must be a byte");
      phone = static_cast<uint8_t>(*value);
    }
    device.SetPower(static_cast<uint8_t>(*level), static_cast<uint8_t>(*state), phone);
    return "ok power " + name + " " + HexBytes(device.Bytes(Memory::kPower));
  }
  if (verb == "dump" && (words.size() == 2 || words.size() == 3)) {
    if (words.size() == 2) return DescribeDevice(device);
    if (words[2] == "trace") return "ok " + name + " trace " + DescribeTrace(device.Trace());
    if (words[2] == "registers") {
      std::string out = "ok " + name + " registers";
      // Each register's bytes are printed as hex followed by ';', so the last one also ends with a
      // semicolon.
      for (const auto& [key, report] : device.HeadsetRegisters()) {
        out += " " + HexBytes(std::vector<uint8_t>(report.begin(), report.end()));
        out += ';';
      }
      return out;
    }
    const std::optional<Memory> memory = ParseMemory(words[2]);
    if (!memory) {
      return Error(
          "MEMORY: info, keytable, keytable_b, leds, settings, colours, macros, "
          "shoot, power, frame, registers, trace");
    }
    const auto bytes = device.Bytes(*memory);
    // An empty result is reported as an error naming the memory, instead of an "ok" with size 0.
    if (bytes.empty()) return Error(name + " has no " + std::string(words[2]));
    return "ok " + name + " " + std::string(words[2]) + " " + std::to_string(bytes.size()) + " " +
           HexBytes(bytes);
  }
  // Reached by a known verb with a wrong word count. The echoed line is cut to 80 characters to
  // keep the answer short.
  return Error("bad command '" + std::string(line.substr(0, 80)) + "' (try help)");
}

}  // namespace tr527::sim
