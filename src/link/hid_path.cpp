#include "link/hid_path.h"

#include <cstdio>

#include "link/hid_device_link.h"

namespace tr527::link {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

size_t FindCaseless(std::string_view text, std::string_view token) {
  if (token.empty() || token.size() > text.size()) return std::string_view::npos;
  for (size_t i = 0; i + token.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < token.size() && Lower(text[i + k]) == Lower(token[k])) ++k;
    if (k == token.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace

uint32_t ParsePathNumber(std::string_view path, std::string_view token) {
  // The node before the last '#' is a file name chosen by others (a home folder called
  // "david_1" must not read as vid 0001): only the identity part is searched.
  const size_t hash = path.rfind('#');
  if (hash == std::string_view::npos) return 0;
  path.remove_prefix(hash + 1);
  const size_t at = FindCaseless(path, token);
  if (at == std::string_view::npos) return 0;
  uint32_t value = 0;
  // Digits past 16 bits would be shifted out anyway; keeping only the low 16 bits while
  // reading cannot overflow on an arbitrarily long run of digits.
  for (size_t i = at + token.size(); i < path.size(); ++i) {
    const int digit = HexDigit(path[i]);
    if (digit < 0) break;
    value = ((value << 4) | static_cast<uint32_t>(digit)) & 0xFFFFu;
  }
  return value;
}

std::string MakeInterfacePath(std::string_view node, const HidPathParts& parts) {
  char suffix[64];
  int n =
      std::snprintf(suffix, sizeof suffix, "#vid_%04x&pid_%04x", parts.vendorId, parts.productId);
  if (parts.interfaceNumber >= 0 && n > 0) {
    n += std::snprintf(suffix + n, sizeof suffix - static_cast<size_t>(n), "&mi_%02x",
                       static_cast<unsigned>(parts.interfaceNumber & 0xFF));
  }
  if (parts.collection > 0 && n > 0) {
    std::snprintf(suffix + n, sizeof suffix - static_cast<size_t>(n), "&col%02x",
                  static_cast<unsigned>(parts.collection & 0xFFFF));
  }
  std::string path(node);
  path += suffix;
  return path;
}

std::string_view InterfacePathNode(std::string_view path) {
  const size_t hash = path.rfind('#');
  if (hash == std::string_view::npos) return {};
  return path.substr(0, hash);
}

}  // namespace tr527::link
