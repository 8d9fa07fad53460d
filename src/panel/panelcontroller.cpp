// The timer's transfer state machine, the LED and display mirroring and the
// macro lock.
#include "panel/panelcontroller.h"

namespace kx90 {

namespace {

constexpr int kKeyTableBlock = 1;
constexpr int kKeysPerRead = 8;
constexpr int kReadsPerBlock = 4;  // offsets 0, 8, 16, 24
constexpr int kLockBank = 2;

}  // namespace

void panelcontroller::start(int32_t mode) {
  tindex = 0;
  tmode = mode;
  // Any transfer but the revision request reads or writes the keys the
  // waiting check was for.
  if (mode != kRevisions) checkdue_.reset();
}

void panelcontroller::finish(int32_t next) {
  tindex = 0;
  tmode = next;
  if (tmode == kIdle && revisionsdue_) {
    revisionsdue_ = false;
    tmode = kRevisions;
  }
}

// Each read covers eight keys from its start; a single key's read starts
// at that key, so it is the reply's first.
void panelcontroller::startcheck(int first, int last, bool one) {
  checkfirst_ = first;
  checklast_ = last;
  checkone_ = one;
  tindex = first;
  tmode = kCheckKeys;
}

void panelcontroller::checktick() {
  sr_.rdeeprom(kKeyTableBlock, tindex);
  tindex += kKeysPerRead;
  if (tindex > checklast_) finish(kIdle);
}

void panelcontroller::Timer1_Action() {
  switch (tmode) {
    case kIdle:
      // A key's check starts on a tick of its own, so that it is seen
      // running before its only read ends it.
      if (checkdue_) {
        startcheck(*checkdue_, *checkdue_, true);
        checkdue_.reset();
        break;
      }
      sr_.buildrq(testf && testf());
      break;
    case kWriteKeys:
      // Every layout has at least kmax + 1 keys; should one ever have fewer,
      // the missing keys are passed over rather than stalling the transfer.
      if (tindex >= 0 && tindex < host_.macrokeycount()) host_.write2kx90(tindex);
      if (++tindex > kmax) {
        keysunwritten = false;
        startcheck(0, kmax, false);
      }
      break;
    case kCheckKeys:
      checktick();
      break;
    case kReadKeys:
      sr_.rdeeprom(kKeyTableBlock, tindex);
      tindex += kKeysPerRead;
      if (tindex > kmax) finish(kIdle);
      break;
    case kConfigBlock0:
    case kConfigBlock0 + 1:
    case kConfigBlock0 + 2:
    case kConfigBlock3: {
      const int32_t mode = tmode;
      sr_.rqconfig(mode - kConfigBlock0, tindex * kKeysPerRead);
      if (++tindex < kReadsPerBlock) break;
      if (mode != kConfigBlock3) {
        finish(mode + 1);
        break;
      }
      finish(kIdle);
      // The last replies may still be on their way; the setup window shows
      // what has arrived so far and catches up on the next read.
      if (setupvisible && setupvisible() && Menuwrite) Menuwrite();
      break;
    }
    case kRevisions:
      sr_.rqversion();
      finish(kIdle);
      break;
    default:
      finish(kIdle);
      break;
  }
}

bool panelcontroller::refusewithoutport(const std::string& what) {
  if (!linkopen || linkopen()) return false;
  if (tell) tell(what + ": no port");
  return true;
}

transferstate panelcontroller::transfer() const {
  using kind = transferstate::kind;
  transferstate t{.pollsoff = testf && testf()};
  if (tmode == kWriteKeys) {
    t = {kind::writekeys, tindex, kmax + 1, kmax + 1, t.pollsoff};
  } else if (tmode == kReadKeys) {
    t = {kind::readkeys, tindex / kKeysPerRead, kmax / kKeysPerRead + 1, kmax + 1, t.pollsoff};
  } else if (tmode >= kConfigBlock0 && tmode <= kConfigBlock3) {
    const int sent = (tmode - kConfigBlock0) * kReadsPerBlock + tindex;
    t = {kind::readconfig, sent, 4 * kReadsPerBlock, 0, t.pollsoff};
  } else if (tmode == kCheckKeys) {
    t = {checkone_ ? kind::checkkey : kind::checkkeys, (tindex - checkfirst_) / kKeysPerRead,
         (checklast_ - checkfirst_) / kKeysPerRead + 1, checklast_ - checkfirst_ + 1, t.pollsoff};
    t.first = checkfirst_;
  } else if (tmode == kRevisions) {
    t = {kind::revisions, 0, 1, 0, t.pollsoff};
  }
  t.keysunwritten = keysunwritten;
  t.keysedited = keysunwritten && keysedited;
  return t;
}

// Asked for, a read replaces whatever the panel holds, written or not.
void panelcontroller::Readkeys() {
  if (refusewithoutport("Read All Keys")) return;
  keysunwritten = false;
  start(kReadKeys);
}

void panelcontroller::Writekeys() {
  if (Macrolocked()) return;
  if (refusewithoutport("Write All Keys")) return;
  start(kWriteKeys);
}

void panelcontroller::Readkeysonconnect() {
  if (linkopen && !linkopen()) return;
  if (keysunwritten) {
    if (tell) tell("Keys not read: the panel's unwritten keys are kept");
    return;
  }
  start(kReadKeys);
}

void panelcontroller::portlost() {
  checkdue_.reset();
  if (tmode == kWriteKeys || readingkeys() || (tmode >= kConfigBlock0 && tmode <= kConfigBlock3)) {
    finish(kIdle);
  }
}

void panelcontroller::Writekey(int key) {
  if (refusewithoutport("Write key " + std::to_string(key))) {
    keysunwritten = true;
    keysedited = true;
    return;
  }
  host_.write2kx90(key);
  // A read back covers the seven keys after this one too; keys loaded from
  // a file and not yet written must not be replaced by the keyboard's.
  if (keysunwritten) {
    if (tell) tell("Sent key " + std::to_string(key) + ", not checked: unwritten keys kept");
    return;
  }
  if (!checkcovers(key)) checkdue_ = key;
}

// Whether the running write or check reads the key back after this.
bool panelcontroller::checkcovers(int key) const {
  if (tmode == kWriteKeys) return key >= 0 && key <= kmax;
  return tmode == kCheckKeys && key >= tindex && key <= checklast_;
}

void panelcontroller::Readconfig() {
  start(kConfigBlock0);
}

void panelcontroller::Readrevisions() {
  if (tmode == kIdle) {
    start(kRevisions);
  } else {
    revisionsdue_ = true;
  }
}

void panelcontroller::UpdLED() {
  // The keyboard reports 22 LEDs: all of bytes 0 and 1, the low six bits of
  // byte 2. Panels with fewer keys simply have no key for the higher bits.
  static constexpr int kBits[] = {8, 8, 6};
  const int keys = host_.macrokeycount();
  for (int i = 0; i < 3; ++i) {
    for (int b = 0; b < kBits[i]; ++b) {
      const int key = 8 * i + b;
      if (key < keys) host_.setlit(key, (sr_.leddata[i] >> b) & 1);
    }
  }
}

void panelcontroller::showline(int cell, const std::string& text) {
  // A line the panel has no cell for is dropped without a message.
  if (cell >= 0 && cell < host_.linecount()) host_.setline(cell, text);
}

std::string panelcontroller::timecode(const std::string& text) {
  // Four pairs: characters 1-2, 3-4, 5-6 and the text's last two. A longer
  // text loses what lies between the sixth character and the last two; a
  // shorter one gets short or empty middle pairs and repeats its end.
  const size_t n = text.size();
  auto pair = [&](size_t pos) { return pos < n ? text.substr(pos, 2) : std::string(); };
  const std::string last = n > 2 ? text.substr(n - 2) : text;
  return pair(0) + ":" + pair(2) + ":" + pair(4) + ":" + last;
}

bool panelcontroller::lcddata(int line, const std::string& text) {
  if (!ftft) {
    // A line without a cell ends the frame's handling here, unlisted.
    if (line < 0 || line >= host_.linecount()) return false;
    host_.setline(line, text);
    return true;
  }
  // The graphic displays show both text lines joined in one cell, so each
  // half is kept until the keyboard replaces it.
  switch (line) {
    case 0:
      caption0 = text;
      showline(0, caption0 + caption1);
      break;
    case 1:
      caption1 = text;
      showline(0, caption0 + caption1);
      break;
    case 2:
      showline(2, timecode(text));
      break;
    default:
      break;
  }
  return true;
}

void panelcontroller::macrokey_action(int index) {
  host_.setLkey("M" + std::to_string(index));
}

void panelcontroller::numbk_action(int index) {
  host_.setLkey("N" + std::to_string(index));
}

bool panelcontroller::Macrolocked() {
  // Until block 3 has been read (or the user locked or unlocked in this run)
  // the lock byte is not known to be current.
  if (!sr_.goodconfig) {
    boxes_.alert("Macro-Lock?");
    return true;
  }
  if (sr_.uconfig[kLockByte] != 1) {
    boxes_.alert("Macro's Locked ");
    return true;
  }
  return false;
}

void panelcontroller::lockmacros(bool lock) {
  const uint8_t value = lock ? 0 : 1;
  sr_.uconfig[kLockByte] = value;
  if (!sr_.Wrteeprom(kLockBank, kLockByte, value) && tell) {
    tell(lock ? "Lock Key Macros: no port" : "Unlock Key Macros: no port");
  }
  sr_.goodconfig = true;
}

}  // namespace kx90
