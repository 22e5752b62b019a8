/*
 * Tests the JSON file helpers on real files in a scratch folder. They cover writing styled text
 * with an extra line break, reading only up to the first zero byte, turning unreadable text into
 * null, and reading a FIFO without waiting for a writer. They also cover telling missing, empty,
 * invalid and valid files apart, and making backups that never reuse a name. Files are written and
 * read through ProfileFixture's Path, Write and Read, and failures are checked on the debug
 * channel that the fixture captures.
 */
#include <gtest/gtest.h>
#include <json/writer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

#include "profile_fixture.h"

namespace tr527::testing {
namespace {

using JsonFile = ProfileFixture;

// StyledWriter's output already ends in a line break, so the file must hold that text plus one
// more break and still parse back to an equal value.
TEST_F(JsonFile, WritesStyledTextWithOneMoreLineBreak) {
  Json::Value v;
  v["b"] = 1;
  v["a"]["list"].append(2);
  ASSERT_TRUE(WriteJsonDocument(Path("x.json"), v));
  Json::StyledWriter writer;
  EXPECT_EQ(Read(Path("x.json")), writer.write(v) + "\n");
  EXPECT_EQ(ReadJsonDocument(Path("x.json")), v);
}

// The parent folder is not created: the write fails, nothing named "no" appears in the scratch
// root, and the failure is reported on the debug channel.
TEST_F(JsonFile, FailedWriteIsReportedAndLeavesNothing) {
  EXPECT_FALSE(WriteJsonDocument(Path("no/such/folder/x.json"), Json::Value(1)));
  EXPECT_FALSE(fs::exists(Path("no")));
  EXPECT_TRUE(DebugMentions("WriteJsonDocument"));
}

TEST_F(JsonFile, ContentEndsAtFirstZeroByte) {
  // The explicit length of 15 keeps the zero byte and the seven bytes after it; without it the
  // string would end at the zero byte.
  Write(Path("z.json"), std::string("{\"a\":1}\0garbage", 15));
  EXPECT_EQ(readjsonFile(Path("z.json")), "{\"a\":1}");
  EXPECT_EQ(ReadJsonDocument(Path("z.json"))["a"].asInt(), 1);
  EXPECT_TRUE(DebugMentions("readjsonFile 错误吗：：0"));
}

// None of these cases may throw, and each must read as a null value. The cases are a leading
// byte-order mark, truncated text, an empty file, and 5000 nested arrays. A file that does not
// exist must also read as null.
TEST_F(JsonFile, UnreadableTextGivesNull) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF{\"a\":1}"},
      {"invalid", "{\"a\":"},
      {"empty", ""},
      {"nested past the reader's limit", std::string(5000, '[') + std::string(5000, ']')},
  };
  for (const auto& c : cases) {
    Write(Path("t.json"), c.text);
    EXPECT_TRUE(ReadJsonDocument(Path("t.json")).isNull()) << c.name;
  }
  EXPECT_TRUE(ReadJsonDocument(Path("missing.json")).isNull());
}

// A FIFO where a JSON file should be must not wait for a writer. Should a read block anyway,
// a helper opens the writing end after a while, so the test fails instead of hanging.
TEST_F(JsonFile, FifoReadsAsNothingWithoutBlocking) {
  const std::string fifo = Path("p.Json");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  // The helper waits up to 3 seconds for done. If the reads have not finished by then, it opens
  // the writing end every 50 ms so that a reader blocked in open can return. A non-blocking open
  // for writing fails while no reader has the FIFO open, which is why it repeats.
  std::thread rescue([&] {
    std::unique_lock lock(m);
    if (cv.wait_for(lock, std::chrono::seconds(3), [&] { return done; })) return;
    do {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    } while (!cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; }));
  });
  const auto start = std::chrono::steady_clock::now();
  const std::string content = readjsonFile(fifo);
  const Json::Value value = ReadJsonDocument(fifo);
  Json::Value root;
  const JsonFileState state = ReadJsonFileState(fifo, root);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_one();
  rescue.join();
  // The 1-second limit is far below the helper's 3-second wait, so a read that only ended because
  // of the helper fails here.
  EXPECT_LT(elapsed, std::chrono::seconds(1));
  EXPECT_EQ(content, "");
  EXPECT_TRUE(value.isNull());
  EXPECT_EQ(state, JsonFileState::kInvalid);  // not an empty file to write over
}

TEST_F(JsonFile, FileStateTellsMissingEmptyAndInvalidApart) {
  Json::Value root;
  EXPECT_EQ(ReadJsonFileState(Path("none"), root), JsonFileState::kMissing);
  Write(Path("e"), "");
  EXPECT_EQ(ReadJsonFileState(Path("e"), root), JsonFileState::kEmpty);
  Write(Path("z"), std::string("\0{}", 3));  // bytes there, none readable as text
  EXPECT_EQ(ReadJsonFileState(Path("z"), root), JsonFileState::kInvalid);
  Write(Path("v"), "{}");
  EXPECT_EQ(ReadJsonFileState(Path("v"), root), JsonFileState::kValid);
}

TEST_F(JsonFile, BackupNeverReplacesAnEarlierOne) {
  Write(Path("p.Json"), "first");
  EXPECT_EQ(KeepAsBackup(Path("p.Json"), "test"), Path("p.Json.bak"));
  Write(Path("p.Json"), "second");
  // p.Json.bak is already taken, so the second backup gets the numbered name p.Json.1.bak. Each
  // backup moves the file away instead of copying it.
  EXPECT_EQ(KeepAsBackup(Path("p.Json"), "test"), Path("p.Json.1.bak"));
  EXPECT_EQ(Read(Path("p.Json.bak")), "first");
  EXPECT_EQ(Read(Path("p.Json.1.bak")), "second");
  EXPECT_FALSE(fs::exists(Path("p.Json")));
}

// Seven numeric fields joined by underscores: one of four digits, five of two digits, and one of
// three digits.
TEST(TimeStamp, HasTheSevenFields) {
  EXPECT_TRUE(std::regex_match(MakeTimeStamp(),
                               std::regex(R"(\d{4}_\d{2}_\d{2}_\d{2}_\d{2}_\d{2}_\d{3})")));
}

}  // namespace
}  // namespace tr527::testing
