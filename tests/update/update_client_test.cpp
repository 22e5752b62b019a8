// The update client against a real local HTTPS server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "support/https_test_server.h"
#include "update/client/http_client.h"
#include "update/client/update_check.h"
#include "update/client/update_time_file.h"

namespace tr527 {
namespace {

namespace fs = std::filesystem;

// Byte i is i mod 251; the download test expects /data/N to serve exactly these bytes.
std::string Payload(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

std::string ReadFile(const fs::path& p) {
  // Read in binary, so zero bytes and line ends stay as they are.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class UpdateClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = test_support::SharedHttpsServer(); }
  void SetUp() override {
    std::string error;
    // Checked again in each test so a server that failed to start is reported with its error.
    ASSERT_NE(test_support::SharedHttpsServer(&error), nullptr) << error;
    // Trust and server base are global; TearDown clears both so they do not carry over to other
    // tests.
    TrustCaFile(server_->CaFile());
    // One folder per process, emptied before and after each test.
    folder_ = fs::temp_directory_path() / ("tr527-download-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    TrustCaFile("");
    SetUpdateServerBase("");
    fs::remove_all(folder_);
  }

  static test_support::HttpsTestServer* server_;
  fs::path folder_;
};

test_support::HttpsTestServer* UpdateClientTest::server_ = nullptr;

TEST(UpdateKeyTest, KeysOfTheTargetTable) {
  std::vector<UpdateTarget> targets = DefaultUpdateTargets();
  ASSERT_EQ(targets.size(), 4u);
  targets[0].version = 0x105;
  targets[1].version = 0x200;
  targets[1].variant = -1;
  EXPECT_EQ(MakeUpdateKey(targets[0]), "TAVIK_1_PX20M03B_MS_1");
  EXPECT_EQ(MakeUpdateKey(targets[1]), "TAVIK_1_PX20M41B_KB_-1");
  // A target with no installed version has no key.
  EXPECT_EQ(MakeUpdateKey(targets[2]), "NULL");  // no installed version
  // The version set above does not appear in the keys; the last field follows the variant, as -1
  // shows.
  EXPECT_EQ(MakeUpdateKey(targets[3]), "TAVIK_0_ALL_TR-527Keyboard_1");
}

// Firmware versions show as four hex digits ("V0105") but are sent unpadded ("105"); the
// application version 100 shows in decimal; status 1 means newer, 7 same, 0 failed.
TEST_F(UpdateClientTest, CheckSendsTheRequestAndReadsTheReply) {
  struct Case {
    const char* name;
    int version, kind;
    std::string reply;
    int status;  // HTTP
    std::string body;
    int wantStatus;
    std::string wantCurrent, wantNew, wantName;
    int wantDeviceId;
  };
  const std::vector<Case> cases = {
      {"fw_newer", 0x0105, 1,
       R"({"version":"0106","name":"KB","path":"https://x/kb.cab","version_name":"1.6","device_id":2})",
       200, "app_key=KEY&version=105", 1, "V0105", "V0106", "KB", 2},
      {"fw_same", 0x0106, 2, R"({"version":"106","name":"R38"})", 200, "app_key=KEY&version=106", 7,
       "V0106", "V106", "R38", 0},
      {"app_same", 100, 0, R"({"version":"100","version_name":"V1.0.0","name":"AP"})", 200,
       "app_key=KEY&version=100", 7, "V100", "V1.0.0", "AP", 0},
      {"app_newer", 100, 0, R"({"version":"101","version_name":"V1.0.1"})", 200,
       "app_key=KEY&version=100", 1, "V100", "V1.0.1", "", 0},
      // Members of the wrong type read as absent.
      {"wrong_types", 0x0105, 1, R"({"version":262,"name":7,"device_id":"3","path":[1]})", 200,
       "app_key=KEY&version=105", 7, "V0105", "V", "", 0},
      // A version beyond 32 bits compares as -1 (signed), never as newer.
      {"huge_version", 0x0105, 1, R"({"version":"123456789abcdef"})", 200,
       "app_key=KEY&version=105", 7, "V0105", "V123456789abcdef", "", 0},
      // Not JSON, not an object, or an error status: a failed check.
      {"not_json", 0x0105, 1, "<html>oops</html>", 200, "app_key=KEY&version=105", 0, "", "", "",
       0},
      {"not_object", 0x0105, 1, R"(["version","0106"])", 200, "app_key=KEY&version=105", 0, "", "",
       "", 0},
      {"error_status", 0x0105, 1, R"({"version":"0106","name":"KB"})", 500,
       "app_key=KEY&version=105", 0, "", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_->SetReply(c.name, c.reply, c.status);
    // Each case has its own path on the server, so replies and recorded requests do not mix.
    SetUpdateServerBase(server_->Base(c.name));
    const UpdateInfo info = CheckUpdate("KEY", c.version, c.kind);
    EXPECT_EQ(info.status, c.wantStatus);
    EXPECT_EQ(info.currentVersion, c.wantCurrent);
    EXPECT_EQ(info.newVersion, c.wantNew);
    EXPECT_EQ(info.name, c.wantName);
    EXPECT_EQ(info.deviceId, c.wantDeviceId);
    // The body travels with its terminating zero byte, nothing percent-encoded.
    EXPECT_EQ(server_->Read(c.name, "request.body"), c.body + std::string(1, '\0'));
  }
  const std::string headers = server_->Read("fw_newer", "request.headers");
  // 24 is the 23 characters of "app_key=KEY&version=105" plus the zero byte.
  EXPECT_NE(headers.find("Content-Length: 24"), std::string::npos) << headers;
  EXPECT_NE(headers.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_NE(headers.find("Accept: application/prs.Tavik.v1+json"), std::string::npos);
  EXPECT_NE(headers.find("User-Agent: WinHTTP Client/1.0"), std::string::npos);
}

// A check that reaches no trusted server has status 0 and the name kNoLinkServer.
TEST_F(UpdateClientTest, ChecksThatReachNoTrustedServerFail) {
  struct Case {
    const char* name;
    std::string base;
    std::string ca;
    int lastError;
  };
  const std::vector<Case> cases = {
      {"unreachable", "https://127.0.0.1:1/api/", server_->CaFile(), -1},
      // Our test CA is not trusted without the setting: the certificate is refused.
      {"untrusted", server_->Base("untrusted"), "", kHttpErrorCurlBase + 60},
      {"plain_http", "http://127.0.0.1:" + std::to_string(server_->Port()) + "/plain/api/",
       server_->CaFile(), kHttpErrorNotHttps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_->SetReply("untrusted", R"({"version":"0106"})");
    TrustCaFile(c.ca);
    SetUpdateServerBase(c.base);
    const UpdateInfo info = CheckUpdate("KEY", 0x105, 1);
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.name, kNoLinkServer);
    if (c.lastError >= 0) {
      EXPECT_EQ(GetLastHttpError(), c.lastError);
    } else {
      // The exact curl result of an unreachable port may vary, so only its range is checked.
      EXPECT_GT(GetLastHttpError(), kHttpErrorCurlBase);
    }
  }
  // The certificate was refused before any request was sent.
  EXPECT_EQ(server_->Read("untrusted", "request.body"), "");  // nothing reached the server
}

TEST_F(UpdateClientTest, RequestsThatAreNeverStarted) {
  std::vector<char> reply(64, 'x');
  struct Case {
    const char* method;
    std::string url;
    int error;
  };
  const std::vector<Case> cases = {
      {"PUT", server_->Base("x") + "updates", kHttpErrorBadMethod},
      {"POST", "", kHttpErrorEmptyUrl},
      {"post", "http://127.0.0.1:1/api/updates", kHttpErrorNotHttps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Each call returns -1 before sending anything: only POST is accepted, in any letter case, the
    // URL must not be empty and must use HTTPS.
    EXPECT_EQ(HttpRequest(c.method, c.url, "a", 1, reply.data(), reply.size(), 0), -1);
    EXPECT_EQ(GetLastHttpError(), c.error);
  }
}

TEST_F(UpdateClientTest, ALongReplyIsCutToTheBuffer) {
  server_->SetReply("long", std::string(kReplyBufferSize + 5000, 'a'));
  std::vector<char> reply(kReplyBufferSize, 'x');
  const int n =
      HttpRequest("post", server_->Base("long") + "updates", "", 0, reply.data(), reply.size(), 0);
  // A reply longer than the buffer is cut to its size minus one, and the last byte holds the
  // terminating zero.
  EXPECT_EQ(n, static_cast<int>(kReplyBufferSize - 1));
  EXPECT_EQ(reply.back(), '\0');
  EXPECT_EQ(reply[kReplyBufferSize - 2], 'a');
}

struct ProgressLog {
  std::vector<std::pair<double, double>> calls;
  // Progress callback: `item` is the log passed with the download.
  static void Add(double total, double soFar, void* item) {
    static_cast<ProgressLog*>(item)->calls.emplace_back(total, soFar);
  }
};

TEST_F(UpdateClientTest, DownloadReportsEveryKilobyteAndTheEnd) {
  const fs::path file = folder_ / "KB.cab";
  ProgressLog log;
  ASSERT_TRUE(
      DownloadFile(server_->Origin() + "/data/2500", file.string(), ProgressLog::Add, &log));
  // A report after each 1024 bytes and one at the end: for 2500 bytes these are 1024, 2048 and
  // 2500.
  const std::vector<std::pair<double, double>> want = {{2500, 1024}, {2500, 2048}, {2500, 2500}};
  EXPECT_EQ(log.calls, want);
  EXPECT_EQ(ReadFile(file), Payload(2500));
  // Only the final file remains, no temporary one.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(UpdateClientTest, AFailedDownloadLeavesNoFile) {
  struct Case {
    const char* name;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"not_found", server_->Origin() + "/status/404"},
      {"server_error", server_->Origin() + "/status/503"},
      {"cut_connection", server_->Origin() + "/cut/5000"},
      {"plain_http", "http://127.0.0.1:" + std::to_string(server_->Port()) + "/data/100"},
      {"unreachable", "https://127.0.0.1:1/data/100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / "KB.cab";
    ProgressLog log;
    EXPECT_FALSE(DownloadFile(c.url, file.string(), ProgressLog::Add, &log));
    ASSERT_FALSE(log.calls.empty());
    // Every failure ends with a report whose total is 0.
    EXPECT_EQ(log.calls.back().first, 0);  // the failure is reported
    EXPECT_TRUE(fs::is_empty(folder_)) << "a partial or temporary file was left";
  }
}

TEST_F(UpdateClientTest, AStopRequestEndsADownloadPromptly) {
  const fs::path file = folder_ / "AP.deb";
  std::stop_source stop;
  struct Item {
    std::stop_source* stop;
    int calls = 0;
  } item{&stop};
  const auto started = std::chrono::steady_clock::now();
  const bool ok = DownloadFile(
      server_->Origin() + "/slow/200000", file.string(),
      [](double, double, void* p) {
        auto* i = static_cast<Item*>(p);
        // A stop is requested from the second progress report onwards.
        if (++i->calls == 2) i->stop->request_stop();
      },
      &item, stop.get_token());
  EXPECT_FALSE(ok);
  // 200000 slowly served bytes; the stop must end the download within 2 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST(UpdateReplyTest, RepliesThatAreNoObjectLeaveTheRecordAlone) {
  const std::vector<std::string> replies = {"",
                                            "<html>",
                                            "[]",
                                            "\"0106\"",
                                            "42",
                                            std::string(5000, '[') + std::string(5000, ']'),
                                            "\xEF\xBB\xBF{\"version\":\"0106\"}"};
  for (const std::string& r : replies) {
    UpdateInfo info;
    info.name = "kept";
    EXPECT_FALSE(ParseUpdateReply(r, 0x105, 1, info)) << r.substr(0, 20);
    EXPECT_EQ(info.status, 0);
    // A rejected reply leaves the record as it was.
    EXPECT_EQ(info.name, "kept");
  }
}

TEST(PackageFileNameTest, ServerNamesBecomePlainFileNames) {
  struct Case {
    const char* name;
    const char* url;
    const char* want;
  };
  // Directories, leading dots and control characters are dropped, the extension comes from the
  // URL's path in lower case without the query, too long extensions are dropped, and an empty
  // result falls back to "package".
  const std::vector<Case> cases = {
      {"KB", "https://h/files/kb_0106.CAB", "KB.cab"},
      {"../../x", "https://h/p/fw.cab", "x.cab"},
      {"/etc/x", "https://h/p/fw", "x"},
      {"..\\..\\evil", "https://h/p/a.deb?x=1.exe", "evil.deb"},
      {"..", "https://h/p/fw.cab", "package.cab"},
      {".hidden", "https://h/", "hidden"},
      {"", "https://h/p/file.toolongext", "package"},
      {"a\nb\x01", "https://h/p/f.c-b", "ab"},
      {"AP.deb", "https://h/p/AP.deb", "AP.deb"},
  };
  for (const Case& c : cases) EXPECT_EQ(PackageFileName(c.name, c.url), c.want) << c.name;
}

TEST(UpdateTimeFileTest, DateIsStoredAndABrokenFileIsKept) {
  const fs::path folder = fs::temp_directory_path() / ("tr527-time-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = (folder / "updatetime.config").string();
  // A missing file reads as no date.
  EXPECT_FALSE(ReadLastUpdateTime(path));
  ASSERT_TRUE(WriteLastUpdateTime(path, "2026-1-5"));
  EXPECT_EQ(ReadLastUpdateTime(path), "2026-1-5");
  EXPECT_NE(ReadFile(path).find("\"updatelasttime\""), std::string::npos);
  std::ofstream(path) << "{ broken";
  // A broken file reads as no date too.
  EXPECT_FALSE(ReadLastUpdateTime(path));
  ASSERT_TRUE(WriteLastUpdateTime(path, "2026-12-12"));
  // The next write keeps the broken text in path + ".bak" before writing the new date.
  EXPECT_EQ(ReadFile(path + ".bak"), "{ broken");
  EXPECT_EQ(ReadLastUpdateTime(path), "2026-12-12");
  fs::remove_all(folder);
}

TEST(UpdateTimeFileTest, TodayHasNoLeadingZeros) {
  const std::string today = TodayText();
  // A four-digit year, then month and day without leading zeros.
  EXPECT_TRUE(std::regex_match(today, std::regex(R"([1-9]\d{3}-[1-9]\d?-[1-9]\d?)"))) << today;
}

}  // namespace
}  // namespace tr527
