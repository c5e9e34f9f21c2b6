/*
 * Sends each debug line to every live DebugOutputCapture, and to stderr when WINPORT_DEBUG_OUTPUT
 * is set. Captures add themselves to a process-wide list when constructed and leave it when
 * destroyed.
 */
#include "winport/base/debug_output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace winport {

namespace {

struct Captures {
  std::mutex mutex;
  std::vector<DebugOutputCapture*> live;
};

Captures& AllCaptures() {
  // Never deleted, so output during static destruction still finds the list.
  static auto* captures = new Captures;
  return *captures;
}

}  // namespace

void OutputDebugString(std::string_view text) {
  // Read once, at the first call; later changes to the environment have no effect.
  static const bool to_stderr = std::getenv("WINPORT_DEBUG_OUTPUT") != nullptr;
  if (to_stderr) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  Captures& captures = AllCaptures();
  std::lock_guard<std::mutex> lock(captures.mutex);
  // The list stays locked during Add, so a capture's destructor waits until its Add is over.
  for (DebugOutputCapture* capture : captures.live) capture->Add(text);
}

DebugOutputCapture::DebugOutputCapture() {
  Captures& captures = AllCaptures();
  std::lock_guard<std::mutex> lock(captures.mutex);
  captures.live.push_back(this);
}

DebugOutputCapture::~DebugOutputCapture() {
  Captures& captures = AllCaptures();
  std::lock_guard<std::mutex> lock(captures.mutex);
  std::erase(captures.live, this);
}

void DebugOutputCapture::Add(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.emplace_back(text);
}

std::vector<std::string> DebugOutputCapture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

}  // namespace winport
