// Feeds arbitrary bytes to the key-file loader, whole, in two pieces and as a
// file on disk, and checks that every call names a panel key or a model, that
// nothing follows a stop, and that a saved table reads back as written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "keys/keyfile.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;
using namespace kx90;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

const fs::path& folder() {
  return kx90::fuzzing::scratchfolder("kx90_fuzz_keyfile");
}

struct checkingsink : keyfile::keysink {
  std::vector<int64_t> calls;  // key * 2^32 + code, or -1 - model
  void settag(int key, int32_t code) override {
    check(key >= 0 && key < keyfile::kKeys);
    calls.push_back(int64_t{key} * (int64_t{1} << 32) + code);
  }
  void Setkeyboard(int32_t model) override {
    check(model >= 0 && model < keyfile::kModels);
    calls.push_back(-1 - model);
  }
};

struct outcome {
  std::vector<int64_t> calls;
  bool stopped;
  bool operator==(const outcome&) const = default;
};

outcome read(std::string_view text, size_t cut) {
  checkingsink sink;
  keyfile::linereader reader(sink);
  reader.feed(text.substr(0, cut));
  reader.feed(text.substr(cut));
  reader.finish();
  return {sink.calls, reader.stopped()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Where the reads happen to end never changes what is loaded.
  const outcome whole = read(text, text.size());
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  check(read(text, cut) == whole);

  const fs::path file = folder() / "input.kxk";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(size));
  checkingsink fromfile;
  check(keyfile::load(file, fromfile));
  check(fromfile.calls == whole.calls);

  // A table made from the input saves and loads back unchanged.
  const int32_t model = size == 0 ? -1 : static_cast<int8_t>(data[size - 1]) % 6;
  const auto tag = [&](int i) -> int32_t {
    int32_t t = 0;
    for (size_t b = 0; b < 4 && 4 * static_cast<size_t>(i) + b < size; ++b)
      t = static_cast<int32_t>(static_cast<uint32_t>(t) << 8 | data[4 * i + b]);
    return t;
  };
  const outcome back = read(keyfile::keylines(tag, model), 0);
  const int last = keyfile::lastkey(model);
  const bool known = model >= 0 && model < keyfile::kModels;
  check(back.stopped == !known);
  check(back.calls.size() == static_cast<size_t>(last + 1 + (known ? 1 : 0)));
  for (int i = 0; i <= last; ++i) check(back.calls[i] == int64_t{i} * (int64_t{1} << 32) + tag(i));
  return 0;
}
