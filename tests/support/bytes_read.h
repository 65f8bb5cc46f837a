// How much the test process has read from files, for tests that must show
// that a reader takes only the pieces it needs of a large file.
#pragma once

#include <cstdint>
#include <optional>

namespace jubilot::testing {

// The bytes this process has read so far, as the kernel counts them;
// nullopt where the kernel does not tell.
std::optional<std::uint64_t> bytesReadSoFar();

}  // namespace jubilot::testing
