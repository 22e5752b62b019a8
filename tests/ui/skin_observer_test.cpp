// The subject of background changes: every registered receiver once, receivers that leave
// (even during a broadcast, or by being destroyed) are not called, and either side may go
// first.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ui/skin_observer.h"

namespace tr527::ui {
namespace {

struct Receiver : ReceiverImpl {
  int calls = 0;
  SkinChangedParam last;
  std::function<void()> onReceive;
  void Receive(SkinChangedParam p) override {
    ++calls;
    last = p;
    if (onReceive) onReceive();
  }
};

TEST(SkinObserver, EveryReceiverOnceAndLeaversNotAtAll) {
  ObserverImpl subject;
  Receiver a, b;
  auto c = std::make_unique<Receiver>();
  a.AddObserver(&subject);
  b.AddObserver(&subject);
  b.AddObserver(&subject);  // twice is once
  c->AddObserver(&subject);
  EXPECT_EQ(subject.ReceiverCount(), 3);
  subject.Broadcast(SkinChangedParam::Colour(0xFF102030));
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(b.last, SkinChangedParam::Colour(0xFF102030));

  c.reset();  // a destroyed receiver leaves
  EXPECT_EQ(subject.ReceiverCount(), 2);
  // The first receiver sends the second away while the broadcast runs.
  a.onReceive = [&] { b.RemoveObserver(); };
  subject.Broadcast(SkinChangedParam::Picture("backgrounds/ocean.svg"));
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 1);  // registered after a: gone before its turn
  EXPECT_EQ(subject.ReceiverCount(), 1);
}

TEST(SkinObserver, SubjectMayGoBeforeItsReceivers) {
  Receiver r;
  {
    ObserverImpl subject;
    r.AddObserver(&subject);
  }
  // Nothing left to leave: touching the gone subject would be a use after free, which
  // the sanitizer build reports.
  r.RemoveObserver();
}

}  // namespace
}  // namespace tr527::ui
