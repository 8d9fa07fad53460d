// What a key table write left in the keyboard: the code last sent for each
// key, the codes the keyboard reports back for the keys being checked, and
// the verdict of comparing the two. Free of Qt and of the transfer's pace.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kx90 {

class keycheck {
 public:
  static constexpr int kKeys = 256;  // a key number travels as one byte

  // A key write (03 B1 01 key code) that left through an open port.
  void wrote(int key, uint8_t code);
  // Starts comparing keys first..last; replies heard before do not count.
  void begin(int first, int last);
  // A key table reply: codes for the keys from offset on.
  void replied(int offset, std::span<const uint8_t> codes);

  struct verdict {
    std::vector<int> differ;      // answered with another code than was sent
    std::vector<int> unanswered;  // sent, but no reply covered them
    int checked = 0;              // answered, whatever the code
  };
  verdict result() const;
  // The code the keyboard reported for key, when it did.
  std::optional<uint8_t> heldby(int key) const;

 private:
  std::array<std::optional<uint8_t>, kKeys> sent_{};
  std::array<std::optional<uint8_t>, kKeys> held_{};
  int first_ = 0;
  int last_ = -1;
};

// "3", "3 and 7", "3, 7 and 9"; past a handful the rest are counted.
std::string keylist(const std::vector<int>& keys);

// The outcome of a write of `what` ("26 keys", "key 3") that was checked,
// for the status line; answered: whether the keyboard said anything at all
// while the write and its check ran.
std::string checktext(const std::string& what, const keycheck::verdict& v, bool answered);

}  // namespace kx90
