/*
 * Sets up simulated devices for the whole process. It parses the device list, creates a private
 * bus folder, and plugs each family into a Simulator. It then points the virtual-bus environment
 * variable at the folder, so link code opened afterwards finds the simulated devices. The
 * destructor undoes this in reverse: it stops the simulator, deletes the folder, and restores the
 * variable only while it still names this folder.
 */
#include "sim/simulated_session.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "base/debug_channel.h"
#include "link/hid_interfaces.h"

namespace tr527::sim {

namespace {

// Socket paths are limited to 107 bytes; interface folders and their staging names add
// about 40 to the bus folder.
constexpr size_t kMaxBaseLength = 60;

// Uses the first of XDG_RUNTIME_DIR and TMPDIR that is set, non-empty, at most 60 characters long
// and an existing directory; otherwise it uses /tmp. A longer value is skipped so that socket
// paths stay within their limit.
std::string PrivateBase() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = getenv(variable);
    if (value == nullptr || *value == '\0' || std::string_view(value).size() > kMaxBaseLength) {
      continue;
    }
    struct stat st {};
    if (stat(value, &st) == 0 && S_ISDIR(st.st_mode)) return value;
  }
  return "/tmp";
}

}  // namespace

// An empty list or "all" gives all four families in enum order. Otherwise the names are split on
// commas and duplicates are dropped in order of first appearance, so "mouse,keyboard,mouse" gives
// mouse and keyboard. Names are not trimmed, and an empty item such as the tail of "mouse," is
// reported as unknown.
std::optional<std::vector<Family>> ParseDeviceList(std::string_view list, std::string* error) {
  std::vector<Family> families;
  if (list.empty() || list == "all")
    return std::vector<Family>(std::begin(kAllFamilies), std::end(kAllFamilies));
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const std::string_view name = list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::optional<Family> family = ParseFamily(name);
    if (!family) {
      if (error) {
        *error = "unknown device '" + std::string(name) + "' (keyboard, mouse, mousepad, headset)";
      }
      return std::nullopt;
    }
    if (std::find(families.begin(), families.end(), *family) == families.end()) {
      families.push_back(*family);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return families;
}

std::unique_ptr<SimulatedSession> SimulatedSession::Start(std::string_view list,
                                                          std::string* error) {
  const auto families = ParseDeviceList(list, error);
  if (!families) return nullptr;
  std::string folder = PrivateBase() + "/tr527-sim-XXXXXX";
  // mkdtemp replaces the Xs in place, which is why the string's own buffer is passed.
  if (mkdtemp(folder.data()) == nullptr) {
    if (error) *error = "cannot create a bus folder under " + PrivateBase();
    return nullptr;
  }
  std::unique_ptr<SimulatedSession> session(new SimulatedSession);
  session->folder_ = folder;
  session->simulator_ = std::make_unique<Simulator>(folder);
  for (Family family : *families) {
    std::string why;
    // A mouse is mostly used without its cable: through its receiver, on battery.
    const LinkChoice links = family == Family::kMouse ? LinkChoice::kReceiver : LinkChoice::kCable;
    // On failure the session is destroyed on return. Its destructor removes the folder, and the
    // variable has not been set yet at that point.
    if (!session->simulator_->Plug(family, links, &why)) {
      if (error) *error = std::string(FamilyName(family)) + ": " + why;
      return nullptr;  // the destructor cleans up
    }
  }
  // The earlier value is saved so the destructor can put it back.
  if (const char* previous = getenv(link::kVirtualBusVariable)) {
    session->hadVariable_ = true;
    session->previousVariable_ = previous;
  }
  setenv(link::kVirtualBusVariable, folder.c_str(), 1);
  DebugPrintf("simulated devices on %s", folder.c_str());
  return session;
}

SimulatedSession::~SimulatedSession() {
  // The simulator is reset first, so every device is unplugged before its folder is removed.
  simulator_.reset();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    // The variable is restored only if it still names this folder, so a value set by someone else
    // in the meantime is left alone.
    if (getenv(link::kVirtualBusVariable) != nullptr &&
        folder_ == getenv(link::kVirtualBusVariable)) {
      if (hadVariable_) {
        setenv(link::kVirtualBusVariable, previousVariable_.c_str(), 1);
      } else {
        unsetenv(link::kVirtualBusVariable);
      }
    }
  }
}

}  // namespace tr527::sim
