#pragma once
// Calls queued for another thread (the UI thread's event queue) may run after the object
// they were meant for is gone. A guarded call checks that its target still lives.

#include <atomic>
#include <functional>
#include <memory>

namespace tr527 {

class LifetimeGuard {
 public:
  LifetimeGuard() = default;
  ~LifetimeGuard() { End(); }
  LifetimeGuard(const LifetimeGuard&) = delete;
  LifetimeGuard& operator=(const LifetimeGuard&) = delete;

  // From now on guarded calls do nothing. Call it on the thread that runs them (or before
  // joining the thread that does), so no call is halfway through the target afterwards.
  void End() { alive_->store(false, std::memory_order_release); }
  bool Alive() const { return alive_->load(std::memory_order_acquire); }

  // A copy that wraps calls later, on any thread, without reaching the owner.
  class Token {
   public:
    std::function<void()> Guard(std::function<void()> fn) const {
      return [alive = alive_, fn = std::move(fn)] {
        if (alive->load(std::memory_order_acquire)) fn();
      };
    }

   private:
    friend class LifetimeGuard;
    explicit Token(std::shared_ptr<std::atomic<bool>> alive) : alive_(std::move(alive)) {}
    std::shared_ptr<std::atomic<bool>> alive_;
  };
  Token GetToken() const { return Token(alive_); }

  // `fn` wrapped so that it runs only while the owner of this guard lives.
  std::function<void()> Guard(std::function<void()> fn) const {
    return GetToken().Guard(std::move(fn));
  }

 private:
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace tr527
