// Comparing the key codes sent with the codes the keyboard reports back.
#include "link/keycheck.h"

#include <algorithm>

namespace kx90 {

namespace {

// The most keys keylist names one by one before it counts the rest.
constexpr size_t kListed = 5;

bool inrange(int key) {
  return key >= 0 && key < keycheck::kKeys;
}

std::string keys(const std::vector<int>& list) {
  return (list.size() == 1 ? "key " : "keys ") + keylist(list);
}

}  // namespace

void keycheck::wrote(int key, uint8_t code) {
  // Keys outside 0..255 are ignored, and a later write of the same key replaces its code.
  if (inrange(key)) sent_[key] = code;
}

void keycheck::begin(int first, int last) {
  // The range is clamped to 0..255, and first > last checks nothing. Only held_ is cleared, so
  // codes sent earlier are still compared.
  first_ = std::max(first, 0);
  last_ = std::min(last, kKeys - 1);
  held_.fill(std::nullopt);
}

void keycheck::replied(int offset, std::span<const uint8_t> codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    const int key = offset + static_cast<int>(i);
    // Codes for keys outside the range are dropped, and a later reply for the same key replaces
    // the earlier one.
    if (key >= first_ && key <= last_) held_[key] = codes[i];
  }
}

keycheck::verdict keycheck::result() const {
  verdict v;
  for (int key = first_; key <= last_; ++key) {
    // Keys never sent are left out of the verdict, even when they were answered.
    if (!sent_[key]) continue;
    if (!held_[key]) {
      v.unanswered.push_back(key);
      continue;
    }
    ++v.checked;
    if (*held_[key] != *sent_[key]) v.differ.push_back(key);
  }
  return v;
}

std::optional<uint8_t> keycheck::heldby(int key) const {
  return inrange(key) ? held_[key] : std::nullopt;
}

std::string keylist(const std::vector<int>& keys) {
  // Six keys are all named ("1, 2, 3, 4, 5 and 6"); seven give "1, 2, 3, 4, 5 and 2 more".
  const size_t shown = keys.size() > kListed + 1 ? kListed : keys.size();
  std::string text;
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) text += (i + 1 == shown && shown == keys.size()) ? " and " : ", ";
    text += std::to_string(keys[i]);
  }
  if (shown < keys.size()) text += " and " + std::to_string(keys.size() - shown) + " more";
  return text;
}

// Without a single reply the write is only known to have left the port.
std::string checktext(const std::string& what, const keycheck::verdict& v, bool answered) {
  // When nothing was checked, answered chooses between "keyboard not answering" and "no answer".
  if (v.checked == 0) {
    if (!answered) return "Sent " + what + " \u2014 keyboard not answering";
    return "Wrote " + what + ", not checked: no answer";
  }
  const std::string missing =
      v.unanswered.empty() ? "" : std::to_string(v.unanswered.size()) + " not checked: no answer";
  // Differences come first, for example "Wrote 26 keys: key 3 differs, 2 not checked: no answer".
  if (!v.differ.empty()) {
    const std::string verb = v.differ.size() == 1 ? " differs" : " differ";
    return "Wrote " + what + ": " + keys(v.differ) + verb + (missing.empty() ? "" : ", " + missing);
  }
  if (missing.empty()) return "Wrote " + what + ", checked";
  return "Wrote " + what + ", " + std::to_string(v.checked) + " checked, " + missing;
}

}  // namespace kx90
