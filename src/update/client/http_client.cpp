/*
 * Runs the update client's HTTPS requests and package downloads on libcurl. Settings and the CA
 * file live in globals behind g_lock. Each transfer takes a snapshot of them, creates its own easy
 * handle and applies the shared options. HttpRequest copies the reply into a caller buffer that
 * always ends in a zero byte and records a per-thread last error. DownloadFile streams the body
 * into a temporary file beside the target, checks status and size as data arrives, and renames the
 * file into place only after a complete, flushed transfer.
 */
#include "update/client/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "base/atomic_file.h"
#include "base/debug_channel.h"
#include "update/client/update_target.h"

namespace tr527 {
namespace {

// g_lock guards g_settings and g_caFile; t_lastError is per thread, so GetLastHttpError reports
// the calling thread's last request.
std::mutex g_lock;
HttpClientSettings g_settings;
std::string g_caFile;
thread_local int t_lastError = 0;

void GlobalInit() {
  static std::once_flag once;
  // call_once runs curl_global_init exactly once, on the first transfer of any thread, even when
  // several threads start at the same time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyHandle {
  CURL* h = curl_easy_init();
  ~EasyHandle() {
    if (h) curl_easy_cleanup(h);
  }
};

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void Add(const std::string& line) {
    // curl_slist_append returns null on failure without freeing the list, so the old list is kept
    // and that line is left out.
    if (curl_slist* l = curl_slist_append(list, line.c_str())) list = l;
  }
};

int OnTransferInfo(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return makes curl abort the transfer, so a requested stop ends it at the next
  // progress call.
  return static_cast<std::stop_token*>(data)->stop_requested() ? 1 : 0;
}

// Options every transfer shares: https only (redirects too), verified peers, time-outs
// and the stop token.
void CommonOptions(CURL* h, const HttpClientSettings& s, const std::string& caFile,
                   std::stop_token* stop) {
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
  // Keeps curl from using signals for time-outs, which matters in a program with several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (s.connectTimeoutMs > 0)
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeoutMs));
  if (s.resolveTimeoutMs > 0)
    curl_easy_setopt(h, CURLOPT_DNS_CACHE_TIMEOUT, static_cast<long>(s.resolveTimeoutMs / 1000));
  // A server that stays silent longer than the receive (or send) time-out ends the transfer.
  const int silence = std::max(s.receiveTimeoutMs, s.sendTimeoutMs);
  if (silence > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(silence / 1000)));
  }
  curl_easy_setopt(h, CURLOPT_USERAGENT, s.userAgent.c_str());
  // Progress must be switched on, or curl never calls the transfer-info callback that checks the
  // stop token.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, stop);
}

std::pair<HttpClientSettings, std::string> Snapshot() {
  // Copies are taken under the lock, so a transfer keeps consistent values without holding the
  // lock while it runs.
  std::lock_guard lock(g_lock);
  return {g_settings, g_caFile};
}

struct ReplySink {
  char* reply;
  size_t capacity;  // bytes that may hold text (one less than the buffer)
  size_t stored = 0;
};

size_t OnReplyData(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<ReplySink*>(user);
  const size_t n = size * count;
  // Returning n even when bytes are dropped keeps curl from treating it as a write error: with a
  // capacity of 9, 6 bytes stored and 5 arriving, 3 are kept and 5 are reported.
  const size_t room = sink->capacity - sink->stored;
  const size_t take = std::min(n, room);  // what does not fit is dropped
  std::memcpy(sink->reply + sink->stored, data, take);
  sink->stored += take;
  return n;
}

bool IsSuccess(long status) { return status >= 200 && status < 300; }

}  // namespace

bool IsHttpsUrl(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

void ResetHttpSettings() {
  std::lock_guard lock(g_lock);
  g_settings = HttpClientSettings{};
  t_lastError = 0;
}

HttpClientSettings GetHttpSettings() {
  std::lock_guard lock(g_lock);
  return g_settings;
}

void SetHttpSettings(const HttpClientSettings& settings) {
  std::lock_guard lock(g_lock);
  g_settings = settings;
  g_settings.proxyServer.resize(std::min<size_t>(g_settings.proxyServer.size(), 259));
  g_settings.proxyUser.resize(std::min<size_t>(g_settings.proxyUser.size(), 49));
  g_settings.proxyPassword.resize(std::min<size_t>(g_settings.proxyPassword.size(), 49));
}

void TrustCaFile(const std::string& path) {
  std::lock_guard lock(g_lock);
  g_caFile = path;
}

std::string TrustedCaFile() {
  std::lock_guard lock(g_lock);
  return g_caFile;
}

int GetLastHttpError() { return t_lastError; }

int HttpRequest(std::string_view method, const std::string& url, const char* body, size_t length,
                char* reply, size_t replySize, int useProxy, HttpOutcome* outcome,
                std::stop_token stop) {
  if (outcome) *outcome = HttpOutcome{};
  if (url.empty()) {
    t_lastError = kHttpErrorEmptyUrl;
    return -1;
  }
  // The method is matched by length and then without regard to case, so "get" and "Post" pass
  // while "GETS" does not.
  const bool get = method.size() == 3 && strncasecmp(method.data(), "GET", 3) == 0;
  const bool post = method.size() == 4 && strncasecmp(method.data(), "POST", 4) == 0;
  if (!get && !post) {
    t_lastError = kHttpErrorBadMethod;
    return -1;
  }
  if (!IsHttpsUrl(url)) {
    DebugPrintf("update server refused, only https is used: %s", url.c_str());
    t_lastError = kHttpErrorNotHttps;
    return -1;
  }
  if (!reply || replySize == 0) {
    t_lastError = kHttpErrorEmptyUrl;
    return -1;
  }
  GlobalInit();
  EasyHandle easy;
  if (!easy.h) {
    t_lastError = kHttpErrorCurlBase + CURLE_FAILED_INIT;
    return -1;
  }
  const auto [settings, caFile] = Snapshot();
  CommonOptions(easy.h, settings, caFile, &stop);
  curl_easy_setopt(easy.h, CURLOPT_URL, url.c_str());
  if (useProxy && !settings.proxyServer.empty()) {
    curl_easy_setopt(easy.h, CURLOPT_PROXY, settings.proxyServer.c_str());
    if (!settings.proxyUser.empty()) {
      curl_easy_setopt(easy.h, CURLOPT_PROXYUSERNAME, settings.proxyUser.c_str());
      curl_easy_setopt(easy.h, CURLOPT_PROXYPASSWORD, settings.proxyPassword.c_str());
    }
  }
  // The header block of an update request. (The empty line the block has between its
  // lines would end the header section on the wire, so it is not sent.)
  HeaderList headers;
  headers.Add("Content-Length: " + std::to_string(length));
  headers.Add("Content-Type: application/x-www-form-urlencoded");
  headers.Add("Accept:application/prs.Tavik.v1+json");
  // An empty Expect header stops curl from adding "Expect: 100-continue" to a POST.
  headers.Add("Expect:");
  curl_easy_setopt(easy.h, CURLOPT_HTTPHEADER, headers.list);
  // A GET with a body sends it as POST fields and then restores the GET verb; an empty POST still
  // sets empty fields so that it goes out as a POST.
  if (post || length > 0) {
    curl_easy_setopt(easy.h, CURLOPT_POSTFIELDS, length > 0 ? body : "");
    curl_easy_setopt(easy.h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
    if (get) curl_easy_setopt(easy.h, CURLOPT_CUSTOMREQUEST, "GET");
  } else {
    curl_easy_setopt(easy.h, CURLOPT_HTTPGET, 1L);
  }
  std::memset(reply, 0, replySize);
  ReplySink sink{reply, replySize - 1};
  curl_easy_setopt(easy.h, CURLOPT_WRITEFUNCTION, OnReplyData);
  curl_easy_setopt(easy.h, CURLOPT_WRITEDATA, &sink);

  const CURLcode code = curl_easy_perform(easy.h);
  long status = 0;
  curl_easy_getinfo(easy.h, CURLINFO_RESPONSE_CODE, &status);
  if (outcome) outcome->status = status;
  t_lastError = code == CURLE_OK ? 0 : kHttpErrorCurlBase + code;
  // Only a failure before any status arrived counts as no server: the marker, cut to fit the
  // buffer, replaces the reply and 0 is returned. A failure after a status keeps whatever arrived,
  // with the last error set.
  if (code != CURLE_OK && status == 0) {
    DebugPrintf("update request failed: %s", curl_easy_strerror(code));
    constexpr std::string_view marker = kNoLinkServer;
    const size_t n = std::min(marker.size(), replySize - 1);
    std::memcpy(reply, marker.data(), n);
    reply[n] = '\0';
    return 0;
  }
  reply[sink.stored] = '\0';
  return static_cast<int>(sink.stored);
}

namespace {

// Shared with OnDownloadData through the write data pointer. nextMark is the next 1024-byte
// boundary to report, and refused records that the callback ended the transfer because of the
// status or the size.
struct DownloadState {
  CURL* easy = nullptr;
  int fd = -1;
  long long announced = -1;  // Content-Length; -1 unknown
  long long soFar = 0;
  long long nextMark = 1024;
  bool refused = false;
  const DownloadProgress* progress = nullptr;
  void* item = nullptr;
};

size_t OnDownloadData(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<DownloadState*>(user);
  const size_t n = size * count;
  // Status and Content-Length are checked once, on the first piece of body and before anything is
  // written; returning fewer bytes than were given makes curl end the transfer.
  if (d->soFar == 0) {
    long status = 0;
    curl_easy_getinfo(d->easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(d->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    d->announced = length;
    // An error page is not a package, and a size we would not keep is not fetched.
    if (!IsSuccess(status) || d->announced > kMaxDownloadBytes) {
      d->refused = true;
      return 0;
    }
  }
  // Without a Content-Length the cap is kMaxDownloadBytes; with one, no byte beyond it is
  // accepted. With 2000 announced and 1900 stored, a piece of 200 bytes is refused.
  const long long limit = d->announced >= 0 ? d->announced : kMaxDownloadBytes;
  if (d->soFar + static_cast<long long>(n) > limit) {
    d->refused = true;
    return 0;
  }
  size_t written = 0;
  // write may store fewer bytes than asked, so it loops until the whole piece is written; an
  // interrupted call is retried, and any other error ends the transfer.
  while (written < n) {
    const ssize_t w = ::write(d->fd, data + written, n - written);
    if (w < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    written += static_cast<size_t>(w);
  }
  d->soFar += static_cast<long long>(n);
  // Reported as if read in pieces of 1024 bytes, whatever pieces the network delivers.
  if (d->announced > 0 && *d->progress) {
    // Example: 3000 announced and a first piece of 2500 bytes report 1024 and 2048 and leave
    // nextMark at 3072. The total itself is never reported here, only by DownloadFile on success.
    while (d->nextMark <= d->soFar && d->nextMark < d->announced) {
      (*d->progress)(static_cast<double>(d->announced), static_cast<double>(d->nextMark), d->item);
      d->nextMark += 1024;
    }
  }
  return n;
}

}  // namespace

bool DownloadFile(const std::string& url, const std::string& filePath,
                  const DownloadProgress& progress, void* item, std::stop_token stop) {
  auto fail = [&](long long soFar) {
    if (progress) progress(0, static_cast<double>(soFar), item);
    return false;
  };
  if (!IsHttpsUrl(url)) {
    DebugPrintf("download refused, only https is used: %s", url.c_str());
    return fail(0);
  }
  GlobalInit();
  EasyHandle easy;
  if (!easy.h) return fail(0);
  const std::filesystem::path target(filePath);
  // The temporary file sits in the target's folder so that the rename stays within one file
  // system; mkstemp replaces the six X's and opens the file.
  std::string temp = (target.parent_path() / (TemporaryNamePrefix(filePath) + "XXXXXX")).string();
  DownloadState state;
  state.easy = easy.h;
  state.fd = mkstemp(temp.data());
  if (state.fd < 0) {
    DebugPrintf("cannot create a file for the download: %s", std::strerror(errno));
    return fail(0);
  }
  fchmod(state.fd, 0644);
  state.progress = &progress;
  state.item = item;

  const auto [settings, caFile] = Snapshot();
  CommonOptions(easy.h, settings, caFile, &stop);
  curl_easy_setopt(easy.h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy.h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy.h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy.h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy.h, CURLOPT_WRITEFUNCTION, OnDownloadData);
  curl_easy_setopt(easy.h, CURLOPT_WRITEDATA, &state);

  const CURLcode code = curl_easy_perform(easy.h);
  long status = 0;
  curl_easy_getinfo(easy.h, CURLINFO_RESPONSE_CODE, &status);
  // An empty body is never complete, and when a length was announced, every byte of it must have
  // arrived.
  const bool complete = code == CURLE_OK && IsSuccess(status) && !state.refused &&
                        state.soFar > 0 && (state.announced < 0 || state.soFar == state.announced);
  // The file is flushed and closed before the rename, so a renamed file holds all its bytes. On
  // any failure the temporary file is removed and progress gets (0, bytes so far).
  const bool flushed = ::fsync(state.fd) == 0;
  const bool closed = ::close(state.fd) == 0;
  if (!complete || !flushed || !closed || ::rename(temp.c_str(), filePath.c_str()) != 0) {
    DebugPrintf("download of %s failed: %s, status %ld, %lld of %lld bytes", url.c_str(),
                curl_easy_strerror(code), status, state.soFar, state.announced);
    ::unlink(temp.c_str());
    return fail(state.soFar);
  }
  if (progress) progress(static_cast<double>(state.soFar), static_cast<double>(state.soFar), item);
  return true;
}

}  // namespace tr527
