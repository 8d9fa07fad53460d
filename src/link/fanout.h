// One event told to every listener, in the order they subscribed. A listener
// holds its subscription and is dropped when that goes, so nobody unhooks by
// hand and nobody wraps another's callback.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kx90 {

template <class Event>
class fanout {
  struct entry {
    uint64_t id;
    std::shared_ptr<std::function<void(const Event&)>> call;
  };
  using entries = std::vector<entry>;

 public:
  using listener = std::function<void(const Event&)>;

  // Keeps its listener subscribed for as long as it lives; safe to drop in
  // either order with the fanout itself.
  class subscription {
   public:
    subscription() = default;
    subscription(std::weak_ptr<entries> list, uint64_t id) : list_(std::move(list)), id_(id) {}
    subscription(subscription&& other) noexcept { *this = std::move(other); }
    subscription& operator=(subscription&& other) noexcept {
      if (this != &other) {
        drop();
        list_ = std::exchange(other.list_, {});
        id_ = other.id_;
      }
      return *this;
    }
    subscription(const subscription&) = delete;
    subscription& operator=(const subscription&) = delete;
    ~subscription() { drop(); }

   private:
    void drop() {
      if (auto list = list_.lock()) {
        std::erase_if(*list, [this](const entry& e) { return e.id == id_; });
      }
      list_.reset();
    }
    std::weak_ptr<entries> list_;
    uint64_t id_ = 0;
  };

  [[nodiscard]] subscription listen(listener l) {
    const uint64_t id = ++lastid_;
    list_->push_back({id, std::make_shared<listener>(std::move(l))});
    return subscription(list_, id);
  }

  // Every listener hears the event, even when one before it fails; the first
  // failure is raised again once all have been told.
  void tell(const Event& event) const {
    std::exception_ptr failure;
    // A listener may come or go while the event travels: those subscribed
    // when it set out hear it, unless they have left by their turn.
    const entries now = *list_;
    for (const entry& e : now) {
      if (!subscribed(e.id)) continue;
      try {
        (*e.call)(event);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
  }

 private:
  bool subscribed(uint64_t id) const {
    for (const entry& e : *list_) {
      if (e.id == id) return true;
    }
    return false;
  }

  std::shared_ptr<entries> list_ = std::make_shared<entries>();
  uint64_t lastid_ = 0;
};

}  // namespace kx90
