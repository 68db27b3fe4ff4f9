#include "runtime/core/EngineMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kvrt {
namespace {

// The size sits in a header as wide as the strictest alignment, so that blocks stay aligned.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                                  : sizeof(std::size_t);
// What the engine's own functions add per block to its memory figures.
constexpr std::size_t kOverhead = 8;

void* Payload(void* block) { return static_cast<char*>(block) + kHeader; }
void* BlockOf(const void* payload) { return const_cast<char*>(static_cast<const char*>(payload)) - kHeader; }

// Whether extra bytes more stay within the runtime's memory limit.
bool Fits(const JSMallocState* state, std::size_t extra) {
  return state->malloc_size <= state->malloc_limit && extra <= state->malloc_limit - state->malloc_size;
}

std::size_t UsableSize(const void* payload) {
  if (!payload) return 0;
  std::size_t size = 0;
  std::memcpy(&size, BlockOf(payload), sizeof size);
  return size;
}

void* Allocate(JSMallocState* state, std::size_t size) {
  if (size == 0 || !Fits(state, size) || size > SIZE_MAX - kHeader) return nullptr;
  void* block = std::malloc(size + kHeader);
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  state->malloc_count++;
  state->malloc_size += size + kOverhead;
  return Payload(block);
}

void Release(JSMallocState* state, void* payload) {
  if (!payload) return;
  state->malloc_count--;
  state->malloc_size -= UsableSize(payload) + kOverhead;
  std::free(BlockOf(payload));
}

void* Resize(JSMallocState* state, void* payload, std::size_t size) {
  if (!payload) return Allocate(state, size);
  if (size == 0) {
    Release(state, payload);
    return nullptr;
  }
  const std::size_t old = UsableSize(payload);
  if ((size > old && !Fits(state, size - old)) || size > SIZE_MAX - kHeader) {
    return nullptr;
  }
  void* block = std::realloc(BlockOf(payload), size + kHeader);
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  state->malloc_size = state->malloc_size - old + size;
  return Payload(block);
}

const JSMallocFunctions kFunctions{Allocate, Release, Resize, UsableSize};

}  // namespace

const JSMallocFunctions& EngineMemoryFunctions() { return kFunctions; }

}  // namespace kvrt
