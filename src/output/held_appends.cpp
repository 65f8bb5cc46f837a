#include "output/held_appends.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace jubilot {
namespace {

// One held append: its file (an index into the paths), and where its bytes
// lie in the mail or the log bytes.
struct HeldStep {
  bool log;
  std::uint32_t path;
  std::size_t begin;
  std::size_t length;
};

struct Held {
  bool holding = false;
  std::vector<std::string> paths;
  std::uint32_t lastMailPath = 0;
  std::uint32_t lastLogPath = 0;
  std::string mailBytes;
  std::string logBytes;
  std::vector<HeldStep> steps;

  void clear() {
    paths.clear();
    mailBytes.clear();
    logBytes.clear();
    steps.clear();
  }
};

// Made once and never destroyed: a static with a destructor would add an
// exit handler, and where the allocator keeps those can put a free at the
// exit next to the freed tables, whose merging then costs more than this
// whole file saves.
Held& heldState() {
  static Held* const state = new Held();
  return *state;
}

std::uint32_t pathIndex(std::string_view path, std::uint32_t& last) {
  Held& held = heldState();
  if (last < held.paths.size() && held.paths[last] == path) {
    return last;
  }
  for (std::size_t i = 0; i < held.paths.size(); ++i) {
    if (held.paths[i] == path) {
      last = static_cast<std::uint32_t>(i);
      return last;
    }
  }
  held.paths.emplace_back(path);
  last = static_cast<std::uint32_t>(held.paths.size() - 1);
  return last;
}

void hold(bool log, std::string_view path, std::string_view bytes) {
  Held& held = heldState();
  std::string& store = log ? held.logBytes : held.mailBytes;
  const std::uint32_t index = pathIndex(path, log ? held.lastLogPath : held.lastMailPath);
  held.steps.push_back(HeldStep{log, index, store.size(), bytes.size()});
  store.append(bytes);
  if (held.mailBytes.size() + held.logBytes.size() > HELD_BYTES_LIMIT) {
    writeHeldAppends();
  }
}

std::string_view bytesOf(const Held& batch, const HeldStep& step) {
  const std::string& store = step.log ? batch.logBytes : batch.mailBytes;
  return std::string_view(store).substr(step.begin, step.length);
}

}  // namespace

HeldAppends::HeldAppends() {
  Held& held = heldState();
  held.clear();
  held.holding = true;
}

HeldAppends::~HeldAppends() {
  // The memory goes back now, while the heap is small, rather than at the
  // exit behind the freed tables.
  Held gone;
  std::swap(gone, heldState());
}

void appendMailBytes(std::string_view path, std::string_view bytes) {
  if (heldState().holding) {
    hold(false, path, bytes);
  } else {
    platform::appendFileBytes(path, bytes);
  }
}

void appendLogBytes(std::string_view path, std::string_view bytes) {
  if (heldState().holding) {
    hold(true, path, bytes);
  } else {
    platform::appendFileBytes(path, bytes);
  }
}

void writeHeldAppends() {
  Held& held = heldState();
  if (held.steps.empty()) {
    return;
  }
  // The batch leaves the holder first, so that a stop while it is written
  // cannot have it written again.
  Held batch;
  std::swap(batch, held);
  held.holding = batch.holding;
  std::vector<platform::AppendPiece> pieces;
  pieces.reserve(batch.steps.size());
  for (const bool log : {false, true}) {
    for (const HeldStep& step : batch.steps) {
      if (step.log == log) {
        pieces.push_back({batch.paths[step.path], bytesOf(batch, step)});
      }
    }
  }
  if (!platform::appendAllOrNothing(pieces)) {
    for (const HeldStep& step : batch.steps) {
      platform::appendFileBytes(batch.paths[step.path], bytesOf(batch, step));
    }
  }
  // Nothing is held while the batch is written, so its buffers, emptied,
  // go back to hold the next one.
  batch.clear();
  std::swap(batch, held);
}

}  // namespace jubilot
