/*
 * Holds the audio configuration library and the exchange buffers its property calls use, and
 * chooses which render and capture endpoints later calls go to. SelectAudioEndpoints fills render
 * and capture from the library's device lists, then QueryEndpointFeatures parses each endpoint's
 * "GetSupportFeature" answer. Every typed read or write goes through Call, which zeroes both
 * member buffers, copies in the value and index words, and passes pointers to them to
 * PropertyControl. An absent endpoint or an unloaded library gives -1 without reaching the
 * library. Because the buffers are members, each call overwrites the previous result.
 */
#include "audio/audio_sdk_bridge.h"

#include <cstring>
#include <cwchar>

namespace tr527::audio {

namespace {
// Parses the leading number in base 10. Empty text, or text with no leading digits, gives none;
// trailing characters are ignored.
std::optional<long long> ParseInteger(const std::wstring& text) {
  if (text.empty()) return std::nullopt;
  wchar_t* end = nullptr;
  const long long v = std::wcstoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return std::nullopt;
  return v;
}
}  // namespace

std::optional<std::array<int32_t, 3>> ParseSupportFeature(const std::wstring& answer) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  // The `<=` lets a piece after the last comma be taken. Empty pieces such as ",," are not kept,
  // so the positions below count non-empty pieces only. Example: "1,2,3,4,5,6,7" gives seven
  // pieces and features {1, 5, 7}. A piece that is not a number becomes 0.
  while (start <= answer.size()) {
    const size_t comma = answer.find(L',', start);
    const size_t end = comma == std::wstring::npos ? answer.size() : comma;
    if (end > start) pieces.push_back(answer.substr(start, end - start));
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  if (pieces.size() < 7) return std::nullopt;
  std::array<int32_t, 3> out{};
  const size_t at[3] = {0, 4, 6};
  for (int i = 0; i < 3; ++i)
    out[i] = static_cast<int32_t>(ParseInteger(pieces[at[i]]).value_or(0));
  return out;
}

AudioSdkBridge::AudioSdkBridge(LibraryFactory factory, MessageBox message)
    : factory_(std::move(factory)), message_(std::move(message)) {}

int AudioSdkBridge::LoadAudioLibrary() {
  if (!lib_ && factory_) lib_ = factory_();
  return lib_ ? 1 : 0;
}

void AudioSdkBridge::SelectAudioEndpoints() {
  if (!lib_) return;
  uint32_t n = 0;
  lib_->GetDeviceCount(kDataFlowRender, &n);
  n = std::min<uint32_t>(n, 256);  // a count from the library bounds a loop only
  std::vector<EndpointDescription> renders(n);
  for (uint32_t i = 0; i < n; ++i) lib_->GetDeviceById(kDataFlowRender, int(i), &renders[i]);
  // Render types are tried in this order of preference, and within a type the first endpoint with
  // w[3] == 1 wins. When none qualifies, render keeps the description it already had.
  for (uint32_t type : {1u, 12u, 7u, 4u}) {
    bool found = false;
    for (const EndpointDescription& d : renders) {
      if (d.w[1] == type && d.w[3] == 1) {
        render.description = d;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  uint32_t m = 0;
  lib_->GetDeviceCount(kDataFlowCapture, &m);
  m = std::min<uint32_t>(m, 256);
  // Capture takes the first endpoint of type 2, without the w[3] check that render uses.
  for (uint32_t i = 0; i < m; ++i) {
    EndpointDescription d;
    lib_->GetDeviceById(kDataFlowCapture, int(i), &d);
    if (d.w[1] == 2) {
      capture.description = d;
      break;
    }
  }
  QueryEndpointFeatures(capture);
  QueryEndpointFeatures(render);
}

void AudioSdkBridge::QueryEndpointFeatures(AudioEndpoint& endpoint) {
  // Features stay unchanged when the endpoint is absent, when the read fails, or when the answer
  // has fewer than seven pieces. Only the last case is reported through the message callback.
  if (!endpoint.Present()) return;
  const std::optional<std::wstring> answer = Read(endpoint, L"GetSupportFeature");
  if (!answer) return;
  const auto features = ParseSupportFeature(*answer);
  if (!features) {
    if (message_) message_("UpdateAPOAvailable failed!");
    return;
  }
  endpoint.feature0 = (*features)[0];
  endpoint.feature1 = (*features)[1];
  endpoint.feature2 = (*features)[2];
}

int AudioSdkBridge::PropertyControl(const AudioEndpoint& endpoint, const wchar_t* name,
                                    void** value, void** index, int operation) {
  if (!lib_ || !endpoint.Present()) return -1;
  return lib_->PropertyControl(endpoint.description, name, value, index, operation);
}

int AudioSdkBridge::Call(const AudioEndpoint& endpoint, const wchar_t* name, const void* value4,
                         const std::vector<int32_t>* indexWords, int operation) {
  // Zeroing first means a read's text stays terminated if the library writes less than the whole
  // buffer, and unused index words are 0.
  valueBuffer_.fill(0);
  indexBuffer_.fill(0);
  if (value4) std::memcpy(valueBuffer_.data(), value4, 4);
  // The index buffer holds 256 32-bit words, so any words beyond that are dropped.
  if (indexWords)
    std::memcpy(indexBuffer_.data(), indexWords->data(),
                std::min(indexWords->size() * 4, indexBuffer_.size()));
  void* valuePtr = valueBuffer_.data();
  void* indexPtr = indexBuffer_.data();
  // The library gets the address of a local pointer to each buffer, as the AudioConfLib contract
  // asks. With no index words it gets null instead of an index reference.
  return PropertyControl(endpoint, name, &valuePtr, indexWords ? &indexPtr : nullptr, operation);
}

std::optional<std::wstring> AudioSdkBridge::Read(const AudioEndpoint& endpoint, const wchar_t* name,
                                                 std::optional<int32_t> index) {
  std::vector<int32_t> words;
  if (index) words.push_back(*index);
  if (Call(endpoint, name, nullptr, index ? &words : nullptr, kOperationRead) != 0)
    return std::nullopt;
  // Wide text up to its terminator, never past the buffer.
  const auto* text = reinterpret_cast<const wchar_t*>(valueBuffer_.data());
  // With a 4-byte wchar_t this is 256 characters; text that fills the buffer without a terminator
  // is cut there.
  const size_t most = valueBuffer_.size() / sizeof(wchar_t);
  size_t len = 0;
  while (len < most && text[len] != L'\0') ++len;
  return std::wstring(text, len);
}

std::optional<double> AudioSdkBridge::ReadNumber(const AudioEndpoint& endpoint, const wchar_t* name,
                                                 std::optional<int32_t> index) {
  const std::optional<std::wstring> text = Read(endpoint, name, index);
  if (!text) return std::nullopt;
  wchar_t* end = nullptr;
  const double v = std::wcstod(text->c_str(), &end);
  // A successful read whose text holds no number counts as 0, whereas a failed read gives none.
  if (end == text->c_str()) return 0.0;
  return v;
}

bool AudioSdkBridge::WriteInt(const AudioEndpoint& endpoint, const wchar_t* name, int32_t value,
                              std::optional<int32_t> index) {
  std::vector<int32_t> words;
  if (index) words.push_back(*index);
  return Call(endpoint, name, &value, index ? &words : nullptr, kOperationWrite) == 0;
}

bool AudioSdkBridge::WriteFloat(const AudioEndpoint& endpoint, const wchar_t* name, float value,
                                std::optional<int32_t> index) {
  std::vector<int32_t> words;
  if (index) words.push_back(*index);
  // The float's 4 bytes go into the value buffer unchanged, just as WriteInt copies an int32.
  return Call(endpoint, name, &value, index ? &words : nullptr, kOperationWrite) == 0;
}

std::optional<std::wstring> AudioSdkBridge::ReadWithIndexWords(const AudioEndpoint& endpoint,
                                                               const wchar_t* name,
                                                               const std::vector<int32_t>& words) {
  // Reports success only: the answer is an empty string and the value buffer is not read.
  if (Call(endpoint, name, nullptr, &words, kOperationRead) != 0) return std::nullopt;
  return std::wstring();
}

bool AudioSdkBridge::WriteIntWithIndexWords(const AudioEndpoint& endpoint, const wchar_t* name,
                                            int32_t value, const std::vector<int32_t>& words) {
  return Call(endpoint, name, &value, &words, kOperationWrite) == 0;
}

}  // namespace tr527::audio
