#pragma once
// One HTTP exchange at a time per calling thread, on libcurl. Only https is spoken and
// certificates are always verified (the system's CA store, or a test CA file); proxies come
// from the environment as curl users expect (https_proxy, no_proxy). Every transfer can be
// cancelled through a stop token: curl's progress callback ends it.

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace tr527 {

// Last errors of HttpRequest (per thread).
inline constexpr int kHttpErrorEmptyUrl = 3;
inline constexpr int kHttpErrorBadMethod = 87;
inline constexpr int kHttpErrorNotHttps = 5;
// A curl failure: this base plus curl's own code.
inline constexpr int kHttpErrorCurlBase = 1000;

inline constexpr size_t kReplyBufferSize = 102400;

struct HttpClientSettings {
  std::string userAgent = "WinHTTP Client/1.0";
  // Used only for requests that ask for the configured proxy.
  std::string proxyServer;    // at most 259 characters
  std::string proxyUser;      // at most 49 characters
  std::string proxyPassword;  // at most 49 characters
  int resolveTimeoutMs = 0;   // 0: none
  int connectTimeoutMs = 60000;
  int sendTimeoutMs = 30000;
  int receiveTimeoutMs = 30000;  // longest silence within a transfer
};

// Restores the settings above (the CA file of TrustCaFile stays).
void ResetHttpSettings();
HttpClientSettings GetHttpSettings();
void SetHttpSettings(const HttpClientSettings& settings);

// Trust only the CA certificates of this PEM file instead of the system store (tests and
// private servers); empty restores the system store.
void TrustCaFile(const std::string& path);
std::string TrustedCaFile();

int GetLastHttpError();

struct HttpOutcome {
  long status = 0;  // the server's HTTP status; 0 when no reply arrived
};

// Sends `length` bytes of `body` with `method` ("GET" or "POST", any case) and stores the
// reply in `reply` (at most replySize - 1 bytes; a zero byte always follows). Returns the
// number of bytes stored; 0 with "NO_LINK_SERVER" in `reply` when no request reached a
// server; -1 when none was started (empty URL, bad method, not https; last error set).
int HttpRequest(std::string_view method, const std::string& url, const char* body, size_t length,
                char* reply, size_t replySize, int useProxy, HttpOutcome* outcome = nullptr,
                std::stop_token stop = {});

// Progress of a download: announced total (0 when the download failed), bytes so far.
using DownloadProgress = std::function<void(double total, double soFar, void* item)>;

// The largest package accepted.
inline constexpr long long kMaxDownloadBytes = 1LL << 30;

// Fetches `url` (https) into `filePath`: the bytes go to a temporary file beside it, which
// is renamed to `filePath` only when the server answered 2xx and every announced byte
// arrived. Progress is reported at every 1024 bytes and at the end; a failure reports
// (0, so far) and leaves no file behind. True when the file is in place.
bool DownloadFile(const std::string& url, const std::string& filePath,
                  const DownloadProgress& progress, void* item, std::stop_token stop = {});

// True for an https:// URL (scheme compared without regard to case).
bool IsHttpsUrl(std::string_view url);

}  // namespace tr527
