#pragma once
// Drives a modal loop from inside it: `body` runs once the loop the test is about to enter
// is running. When `body` fails fatally (an ASSERT returns from it early) or the loop has
// not ended after `timeoutMs`, every running event loop is ended, so the test fails at
// once instead of hanging until ctest's time-out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <functional>

namespace tr527::test_support {

class ModalGuard {
 public:
  explicit ModalGuard(std::function<void()> body, int timeoutMs = 10000) {
    QTimer::singleShot(0, &context_, [body = std::move(body)] {
      body();
      if (::testing::Test::HasFatalFailure()) QCoreApplication::exit(1);
    });
    watchdog_.setSingleShot(true);
    QObject::connect(&watchdog_, &QTimer::timeout, [] {
      ADD_FAILURE() << "the modal loop did not end";
      QCoreApplication::exit(1);
    });
    watchdog_.start(timeoutMs);
  }
  ModalGuard(const ModalGuard&) = delete;
  ModalGuard& operator=(const ModalGuard&) = delete;

 private:
  QObject context_;  // a body still pending when the guard goes is dropped with it
  QTimer watchdog_;
};

}  // namespace tr527::test_support
