// The whole program started against the keyboard emulator on a pseudo-
// terminal, with recording message boxes and scripted file dialogs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "e2e/ptykeyboard.h"
#include "shell/app.h"
#include "support/fakes.h"
#include "support/platformfakes.h"
#include "support/qtwait.h"

namespace kx90::testing {

// A firmware image of n bytes that no pattern could fake, the same for a seed.
inline std::vector<uint8_t> randombytes(size_t n, unsigned seed) {
  std::vector<uint8_t> bytes(n);
  std::mt19937 gen(seed);
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  return bytes;
}

inline void writefile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

struct appfixture : ::testing::Test {
  std::unique_ptr<ptykeyboard> keyboard;
  tempfolder folder;
  recordingboxes boxes;
  scripteddialogs dialogs;
  fixedscreens screens;
  std::unique_ptr<app> program;
  std::string linkpath;
  bool realboxes = false;  // the program's own QMessageBox boxes instead of recording ones
  sim::Faults faults;      // how the emulated keyboard misbehaves

  // Starts the program on the emulated keyboard of the given model, with
  // extra settings lines (key, value, key, value...) in its settings file.
  void start(int model, const std::vector<std::string>& settings = {}) {
    keyboard = std::make_unique<ptykeyboard>(model, faults);
    ASSERT_FALSE(keyboard->path.empty());
    launch(model, keyboard->path, settings);
  }

  // As start, but the program knows the keyboard by a link in the test's
  // folder, which a new terminal can take over as a replugged adapter does.
  void startlinked(int model) {
    keyboard = std::make_unique<ptykeyboard>(model, faults);
    ASSERT_FALSE(keyboard->path.empty());
    linkpath = (folder.path() / "ttyKX0").string();
    relink();
    launch(model, linkpath, {});
  }
  void relink() {
    std::filesystem::remove(linkpath);
    std::filesystem::create_symlink(keyboard->path, linkpath);
  }

  void launch(int model, const std::string& port, const std::vector<std::string>& settings) {
    std::ofstream ini(folder.path() / "KX-90.ini");
    ini << "serport0\n" << port << "\nkeyboard\n" << model << "\n";
    for (const auto& line : settings) ini << line << "\n";
    ini.close();
    program = std::make_unique<app>(*static_cast<kxapp*>(QCoreApplication::instance()),
                                    folder.path(), std::vector<std::string>{port},
                                    appplatform{.boxes = realboxes ? nullptr : &boxes,
                                                .dialogs = &dialogs,
                                                .screenset = &screens,
                                                .backupfolder = backups()});
    program->start();
  }

  // Where the program keeps copies of the key table, inside the test's folder.
  std::filesystem::path backups() const { return folder.path() / "backups"; }

  // Waits until the start-up configuration read has ended and its last
  // reply (block 3 from offset 24) has come in, so later traffic is the test's own.
  bool settled(int ms = 5000) {
    return waitfor(
        [&] {
          const auto& sr = program->protocol();
          const auto theirs = keyboard->keyboard.block(3);
          return program->mainwindow().controller().tmode == panelcontroller::kIdle &&
                 theirs.size() >= 32 &&
                 std::equal(theirs.begin() + 24, theirs.begin() + 32, sr.usbconfig.begin() + 24);
        },
        ms);
  }
};

}  // namespace kx90::testing
