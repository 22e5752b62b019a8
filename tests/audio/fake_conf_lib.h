/*
 * A scriptable AudioConfLib for the audio tests: the endpoint lists answer the count and lookup
 * calls, and PropertyControl serves reads from values, keyed by endpoint type (w1) and property
 * name. Every write is logged in writes and stored back into values as integer text, so a later
 * read of the same property sees it. Names listed in failing return 1 before anything is logged,
 * and LastWrite finds the newest write of a property.
 */
#pragma once
// A library fake: properties as text per endpoint, names that fail, and a log of the writes
// with their value forms and index words.

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_conf_lib.h"

namespace tr527::audio::test {

struct FakeWrite {
  uint32_t type;  // endpoint type of the call (w1)
  std::wstring name;
  int32_t asInt;
  float asFloat;
  std::vector<int32_t> index;  // first three words, empty without an index reference
};

class FakeConfLib : public AudioConfLib {
 public:
  // Default endpoints have w1 = 1 for render and 2 for capture, the types the headset tests use as
  // keys.
  std::vector<EndpointDescription> renders = {{{0, 1, 0, 1}}};
  std::vector<EndpointDescription> captures = {{{1, 2, 0, 1}}};
  std::map<std::pair<uint32_t, std::wstring>, std::wstring> values;  // (type, name) → text
  std::set<std::wstring> failing;
  std::vector<FakeWrite> writes;
  std::vector<std::pair<uint32_t, std::wstring>> reads;
  int initResult = 0;

  int ConfLibInit() override { return initResult; }
  int CreateDeviceList() override { return 0; }
  int GetDeviceCount(int flow, uint32_t* count) override {
    *count = static_cast<uint32_t>(flow == 0 ? renders.size() : captures.size());
    return 0;
  }
  int GetDeviceById(int flow, int index, EndpointDescription* out) override {
    const auto& list = flow == 0 ? renders : captures;
    // An out-of-range index returns -1 and leaves out untouched.
    if (index < 0 || size_t(index) >= list.size()) return -1;
    *out = list[size_t(index)];
    return 0;
  }
  int PropertyControl(EndpointDescription e, const wchar_t* name, void** value, void** index,
                      int operation) override {
    if (failing.contains(name)) return 1;
    auto* buffer = static_cast<uint8_t*>(*value);
    // Operation 0 is a read; every other operation is handled as a write.
    if (operation == 0) {
      reads.push_back({e.w[1], name});
      const auto it = values.find({e.w[1], name});
      if (it == values.end()) return 1;
      // The text is copied with its terminator, so the caller's buffer must hold size() + 1 wide
      // characters.
      std::wmemcpy(reinterpret_cast<wchar_t*>(buffer), it->second.c_str(), it->second.size() + 1);
      return 0;
    }
    FakeWrite w{e.w[1], name, 0, 0.0f, {}};
    // The same four bytes are kept both as an int and as a float, since the fake cannot tell which
    // form the caller wrote; each test checks the form that applies.
    std::memcpy(&w.asInt, buffer, 4);
    std::memcpy(&w.asFloat, buffer, 4);
    if (index && *index) {
      w.index.resize(3);
      // Twelve bytes are the three 32-bit index words.
      std::memcpy(w.index.data(), *index, 12);
    }
    writes.push_back(w);
    values[{e.w[1], name}] = std::to_wstring(w.asInt);
    return 0;
  }

  const FakeWrite* LastWrite(const std::wstring& name) const {
    // The search runs from the end, so the newest write of a name is returned.
    for (auto it = writes.rbegin(); it != writes.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
};

}  // namespace tr527::audio::test
