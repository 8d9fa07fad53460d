// One event told to every listener, in the order they subscribed. A listener
// holds its subscription and is dropped when that goes, so nobody unhooks by
// hand and nobody wraps another's callback.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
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

  // Listeners one fanout can have; a road has three or four.
  static constexpr size_t kListeners = 16;

  // Throws std::length_error beyond kListeners.
  [[nodiscard]] subscription listen(listener l) {
    if (list_->size() >= kListeners) throw std::length_error("too many listeners");
    const uint64_t id = ++lastid_;
    list_->push_back({id, std::make_shared<listener>(std::move(l))});
    return subscription(list_, id);
  }

  // Every listener hears the event, even when one before it fails; the first
  // failure is raised again once all have been told.
  void tell(const Event& event) const {
    std::exception_ptr failure;
    // A listener may come or go while the event travels: those subscribed
    // when it set out hear it, unless they have left by their turn. A road
    // has a handful of listeners, so their ids fit here without allocating.
    std::array<uint64_t, kListeners> ids{};
    const size_t n = std::min(list_->size(), kListeners);
    for (size_t i = 0; i < n; ++i) ids[i] = (*list_)[i].id;
    for (size_t i = 0; i < n; ++i) {
      const auto call = find(ids[i]);
      if (!call) continue;
      try {
        (*call)(event);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
  }

 private:
  std::shared_ptr<listener> find(uint64_t id) const {
    for (const entry& e : *list_) {
      if (e.id == id) return e.call;
    }
    return nullptr;
  }

  std::shared_ptr<entries> list_ = std::make_shared<entries>();
  uint64_t lastid_ = 0;
};

}  // namespace kx90
