#pragma once
// `tr527 --list-hid`: one line per interface path, then "N interfaces".

#include <ostream>

namespace tr527::link {

// Returns the process exit code: 0, or 1 when the interfaces cannot be listed at all.
int ListHidCommand(std::ostream& out);

}  // namespace tr527::link
