// Test doubles for the platform seams and the protocol's consumers.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/parseq9.h"
#include "link/roads.h"
#include "panel/panelcontroller.h"
#include "platform/messageboxes.h"
#include "platform/serialservice.h"
#include "support/hex.h"

namespace kx90::testing {

class fakeserial : public serialservice {
 public:
  std::vector<std::string> ports = {"ttyUSB0", "ttyS0"};
  std::map<std::string, portinfo> infos;  // by port name; a name without one has only its name
  std::string failure;                    // the reason an open that fails gives
  std::vector<std::string> listed;
  bool openresult = true;
  bool opened = false;
  int openedindex = -1;
  int closes = 0;
  linesettings settings{.baud = 0, .databits = 0, .parity = parity::none, .stopbits = 0};
  std::vector<uint8_t> written;
  std::deque<std::vector<uint8_t>> reads;  // each entry is one readall()
  uint64_t readat = 0;                     // what readmicros says
  std::function<void()> dataavailable;
  std::function<void()> lost;

  std::vector<std::string> portnames() override { return listed = ports; }
  std::string portname(int index) const override {
    return index >= 0 && index < static_cast<int>(listed.size()) ? listed[index] : "";
  }
  portinfo info(int index) const override {
    const auto name = portname(index);
    const auto it = infos.find(name);
    return it != infos.end() ? it->second : portinfo{name, {}, {}};
  }
  std::string openfailure() const override { return failure; }
  void setlinesettings(const linesettings& s) override { settings = s; }
  bool open(int index) override {
    openedindex = index;
    opened = openresult && index < static_cast<int>(listed.size());
    return opened;
  }
  void close() override {
    ++closes;
    opened = false;
  }
  bool isopen() const override { return opened; }
  void write(std::span<const uint8_t> bytes) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
  }
  std::vector<uint8_t> readall() override {
    if (reads.empty()) return {};
    auto bytes = std::move(reads.front());
    reads.pop_front();
    return bytes;
  }
  uint64_t readmicros() const override { return readat; }
  void ondataavailable(std::function<void()> h) override { dataavailable = std::move(h); }
  void onlost(std::function<void()> h) override { lost = std::move(h); }

  // Delivers one read and raises the notification, as a real port would.
  void deliver(std::string_view hextext) {
    reads.push_back(hex(hextext));
    if (dataavailable) dataavailable();
  }
};

class recordingboxes : public messageboxes {
 public:
  std::vector<std::string> texts;
  std::vector<std::string> details;  // one per text, "" for a box without one
  void alert(const std::string& text) override {
    texts.push_back(text);
    details.emplace_back();
  }
  void alertwith(const std::string& text, const std::string& detail) override {
    texts.push_back(text);
    details.push_back(detail);
    if (shown) shown();
  }
  // Runs while a box with details is up, as a modal box lets the program run.
  std::function<void()> shown;

  // Questions are recorded with the others and answered from choices, by
  // button caption, in order; none left closes the box.
  std::vector<std::vector<std::string>> offered;
  std::deque<std::string> choices;
  int choose(const std::string& text, const std::string& detail,
             const std::vector<std::string>& buttons) override {
    alertwith(text, detail);
    offered.push_back(buttons);
    if (choices.empty()) return -1;
    const std::string pick = choices.front();
    choices.pop_front();
    const auto at = std::find(buttons.begin(), buttons.end(), pick);
    return at == buttons.end() ? -1 : static_cast<int>(at - buttons.begin());
  }
};

class recordingwriter : public linkwriter {
 public:
  std::vector<std::string> frames;
  bool open = true;  // false: the link has no port, nothing is sent
  bool write(std::span<const uint8_t> bytes) override {
    if (open) frames.push_back(tohex(bytes));
    return open;
  }
};

// Hears what arrives on a link: each good frame, each run of skipped bytes
// as "EParse " and their hex, and each frame with a wrong checksum as
// "EChecksum " and its hex.
inline fanout<arrival>::subscription hear(incoming& road,
                                          std::function<void(const framebuffer&)> frame,
                                          std::function<void(const std::string&)> skipped = {}) {
  return road.listen([frame = std::move(frame), skipped = std::move(skipped)](const arrival& a) {
    if (a.what == arrival::kind::frame && frame) frame(*a.f);
    if (a.what == arrival::kind::skipped && skipped) skipped("EParse " + a.skipped);
    if (a.what == arrival::kind::badsum && skipped) skipped("EChecksum " + tohex(a.bytes) + " ");
  });
}

// Lists what travels the roads by the traffic view's rules, as text rows.
class recordingview {
 public:
  bool visible = true;
  std::vector<std::string> rows;  // oldest first

  // showcyclic: the protocol module's "show Cyclic" state.
  void follow(outgoing& out, const bool& showcyclic) {
    sent_ = out.listen([this, &showcyclic](const sentframe& s) {
      if (visible && (!s.poll || showcyclic)) rows.push_back(tohex(s.bytes));
    });
  }
  void follow(incoming& in) {
    arrived_ = in.listen([this](const arrival& a) {
      if (a.what != arrival::kind::listed || !visible) return;
      const int n = framedatalength((*a.f)[0]);
      rows.push_back("Rx-" + tohex(std::span(*a.f).first(n + 3)));
    });
  }
  // The dispatcher's verdict as the road would carry it.
  q9verdict verdict(incoming& in, const framebuffer& f) {
    return [&in, &f](bool listed) { in.tell(arrival::verdict(listed, f)); };
  }

 private:
  fanout<sentframe>::subscription sent_;
  fanout<arrival>::subscription arrived_;
};

// Records every consumer call as a line of text, in order.
class recordingconsumer : public q9consumer {
 public:
  int keys = 40;
  int cells = 10;
  std::vector<std::string> calls;
  std::vector<int32_t> tags = std::vector<int32_t>(64, -2);

  void UpdLED() override { calls.push_back("UpdLED"); }
  bool lcddata(int line, const std::string& text) override {
    calls.push_back("lcddata " + std::to_string(line) + " " + text);
    return line >= 0 && line < cells;
  }
  int macrokeycount() const override { return keys; }
  void settag(int idx, int32_t code) override { tags.at(idx) = code; }
  void pcbrev(const std::string& t) override { calls.push_back(t); }
  void corerev(const std::string& t) override { calls.push_back(t); }
  void mainrev(const std::string& t) override { calls.push_back(t); }
  void rxdatarq() override { calls.push_back("rxdatarq"); }
};

// A fresh, empty folder for one test, removed afterwards.
class tempfolder {
 public:
  tempfolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx90-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~tempfolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A panel of 40 keys and ten cells that takes everything and shows nothing;
// for tests where only the controller's timer matters.
class quietpanel : public panelhost {
 public:
  int macrokeycount() const override { return 40; }
  void setlit(int, bool) override {}
  void write2kx90(int) override {}
  int linecount() const override { return 10; }
  void setline(int, const std::string&) override {}
  void setLkey(const std::string&) override {}
};

}  // namespace kx90::testing
