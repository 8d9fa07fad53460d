// Pseudo-terminals as serial lines: they cannot keep parity, which the C
// library reads as a refusal when setting the line changes nothing else. A
// terminal that another open left in this program's settings (a copy killed
// before it could restore them) then refuses every open with "invalid
// argument". Putting the line back to plain settings lets the next open set
// them again.
#pragma once

#include <string>

namespace kx90 {

// Whether path is the slave side of a pseudo-terminal.
bool ispseudoterminal(const std::string& path);

// Clears the stop bit, parity and modem settings of the pseudo-terminal at
// path, leaving speed and byte size. False when it is no pseudo-terminal or
// could not be opened or set; nothing else is touched then.
bool plainpseudoterminal(const std::string& path);

}  // namespace kx90
