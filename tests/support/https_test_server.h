#pragma once
// A real local HTTPS server for the update tests: Python's http.server with ssl, serving a
// certificate of a throwaway CA that openssl makes in a temporary folder. One per suite.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tr527::test_support {

class HttpsTestServer {
 public:
  // False when openssl or python3 fail; `error` says which.
  bool Start(std::string* error) {
    char pattern[] = "/tmp/tr527-update-test-XXXXXX";
    if (!mkdtemp(pattern)) return Fail(error, "mkdtemp");
    folder_ = pattern;
    const std::string f = folder_ + "/";
    const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string script =
        "cd '" + f + "' && openssl req -x509 " + ec +
        " -keyout ca.key -out ca.pem -days 2 -subj '/CN=TR527 test CA' && "
        "openssl req " +
        ec +
        " -keyout server.key -out server.csr -subj '/CN=localhost' && "
        "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\nbasicConstraints=CA:FALSE\\n' > ext "
        "&& "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
        "-out server.pem -days 2 -extfile ext";
    if (std::system(("(" + script + ") >/dev/null 2>&1").c_str()) != 0)
      return Fail(error, "openssl could not make the certificates");
    std::filesystem::create_directory(f + "cases");
    int out[2];
    if (pipe(out) != 0) return Fail(error, "pipe");
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that aborts takes its server along
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      const std::string server = std::string(TR527_SOURCE_DIR) + "/tests/update/https_server.py";
      const std::string cases = f + "cases", cert = f + "server.pem", key = f + "server.key";
      execlp("python3", "python3", server.c_str(), cases.c_str(), cert.c_str(), key.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    if (pid_ < 0) {
      close(out[0]);
      return Fail(error, "fork");
    }
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      char buf[64];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) return Fail(error, "python3 https_server.py did not start");
    return true;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    folder_.clear();
  }

  ~HttpsTestServer() { Stop(); }

  int Port() const { return port_; }
  std::string Origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::string CaFile() const { return folder_ + "/ca.pem"; }
  // The base address of a case: replies and recorded requests live in its own folder.
  std::string Base(const std::string& name) const { return Origin() + "/" + name + "/api/"; }
  std::string CaseFile(const std::string& name, const std::string& file) const {
    return folder_ + "/cases/" + name + "/" + file;
  }
  // The reply of a case; with `key`, only to requests with that app_key.
  void SetReply(const std::string& name, const std::string& reply, int status = 200,
                const std::string& key = std::string()) const {
    std::filesystem::create_directories(folder_ + "/cases/" + name);
    std::ofstream(CaseFile(name, key.empty() ? "reply" : "reply." + key), std::ios::binary)
        << reply;
    std::ofstream(CaseFile(name, "status")) << status;
  }
  std::string Read(const std::string& name, const std::string& file) const {
    std::ifstream in(CaseFile(name, file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
  }

  std::string folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The one server of a test program, started on first use (nullptr when it cannot start;
// `error` says why) and stopped at exit.
inline HttpsTestServer* SharedHttpsServer(std::string* error = nullptr) {
  static std::string startError;
  static HttpsTestServer* server = [] {
    static HttpsTestServer s;
    return s.Start(&startError) ? &s : nullptr;
  }();
  if (error) *error = startError;
  return server;
}

}  // namespace tr527::test_support
