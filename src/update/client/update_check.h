#pragma once
// The update check: one POST to the update server's "updates" address, and the reading of
// its JSON reply. The server's base address is a setting (https only).

#include <stop_token>
#include <string>
#include <string_view>

#include "update/client/update_target.h"

namespace tr527 {

inline constexpr const char* kDefaultUpdateServerBase = "https://update.tr527.net/api/";

// The base address every check uses from now on ("" restores the default); a base without
// a trailing '/' gets one.
void SetUpdateServerBase(const std::string& base);
std::string UpdateServerBase();

// "app_key=KEY&version=V": V hexadecimal (lower case, no leading zeros) for firmware,
// decimal for the application. Sent with its terminating zero byte.
std::string UpdateRequestBody(const std::string& key, int32_t version, int32_t kind);

// Fills `info` from a reply text. False (and `info` untouched) when the text is not a JSON
// object. A member of the wrong type reads as absent.
bool ParseUpdateReply(std::string_view text, int32_t version, int32_t kind, UpdateInfo& info);

// Asks the server about one target. Status 0 means the check failed (no server, a non-2xx
// status, a reply that is not JSON); name is then "NO_LINK_SERVER" when no server answered.
UpdateInfo CheckUpdate(const std::string& key, int32_t version, int32_t kind,
                       std::stop_token stop = {});

// The plain file name a package named `name` by the server is saved under: no folders, no
// "..", not hidden, no control characters; the extension comes from the download address
// (letters and digits, lower case). Never empty.
std::string PackageFileName(std::string_view name, std::string_view url);

}  // namespace tr527
