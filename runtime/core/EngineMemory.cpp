#include "runtime/core/EngineMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kvrt {
namespace {

// The size sits in a header as wide as the strictest alignment, so that blocks stay aligned.
constexpr std::size_t kHeader = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;
// What the engine's own functions add per block to its memory figures.
constexpr std::size_t kOverhead = 8;

void* Payload(void* block) { return static_cast<char*>(block) + kHeader; }
void* BlockOf(const void* payload) { return const_cast<char*>(static_cast<const char*>(payload)) - kHeader; }

void SetSize(void* block, std::size_t size) { std::memcpy(block, &size, sizeof size); }

// Whether extra bytes more stay within the runtime's memory limit.
bool Fits(const JSMallocState* state, std::size_t extra) {
  return state->malloc_size <= state->malloc_limit && extra <= state->malloc_limit - state->malloc_size;
}

}  // namespace

EngineMemory::~EngineMemory() {
  for (void* chunk : chunks) std::free(chunk);
}

const JSMallocFunctions& EngineMemory::Functions() {
  static const JSMallocFunctions functions{Allocate, Release, Resize, UsableSize};
  return functions;
}

void* EngineMemory::TakeSmall(std::size_t classIndex) {
  if (FreeBlock* block = freeLists[classIndex]) {
    freeLists[classIndex] = block->next;
    return block;
  }
  const std::size_t bytes = kHeader + (classIndex + 1) * kGranule;
  if (carveLeft < bytes) {
    // The rest of the old chunk is too small for this class; it stays unused.
    void* chunk = std::malloc(kChunk);
    if (!chunk) return nullptr;
    chunks.push_back(chunk);
    carve = static_cast<char*>(chunk);
    carveLeft = kChunk;
  }
  void* block = carve;
  carve += bytes;
  carveLeft -= bytes;
  return block;
}

void EngineMemory::GiveSmall(void* block, std::size_t classIndex) {
  auto* free = static_cast<FreeBlock*>(block);
  free->next = freeLists[classIndex];
  freeLists[classIndex] = free;
}

std::size_t EngineMemory::UsableSize(const void* payload) {
  if (!payload) return 0;
  std::size_t size = 0;
  std::memcpy(&size, BlockOf(payload), sizeof size);
  return size;
}

void* EngineMemory::Allocate(JSMallocState* state, std::size_t size) {
  if (size == 0 || !Fits(state, size) || size > SIZE_MAX - kHeader) return nullptr;
  auto* memory = static_cast<EngineMemory*>(state->opaque);
  void* block = nullptr;
  if (size <= kLargestSmall) {
    const std::size_t classIndex = (size - 1) / kGranule;
    block = memory->TakeSmall(classIndex);
    size = (classIndex + 1) * kGranule;  // the whole class is usable
  } else {
    block = std::malloc(size + kHeader);
  }
  if (!block) return nullptr;
  SetSize(block, size);
  state->malloc_count++;
  state->malloc_size += size + kOverhead;
  return Payload(block);
}

void EngineMemory::Release(JSMallocState* state, void* payload) {
  if (!payload) return;
  const std::size_t size = UsableSize(payload);
  state->malloc_count--;
  state->malloc_size -= size + kOverhead;
  if (size <= kLargestSmall) {
    static_cast<EngineMemory*>(state->opaque)->GiveSmall(BlockOf(payload), size / kGranule - 1);
  } else {
    std::free(BlockOf(payload));
  }
}

void* EngineMemory::Resize(JSMallocState* state, void* payload, std::size_t size) {
  if (!payload) return Allocate(state, size);
  if (size == 0) {
    Release(state, payload);
    return nullptr;
  }
  const std::size_t old = UsableSize(payload);
  if (old <= kLargestSmall && size <= old) return payload;  // fits its class already
  if (old > kLargestSmall && size > kLargestSmall) {
    if ((size > old && !Fits(state, size - old)) || size > SIZE_MAX - kHeader) return nullptr;
    void* block = std::realloc(BlockOf(payload), size + kHeader);
    if (!block) return nullptr;
    SetSize(block, size);
    state->malloc_size = state->malloc_size - old + size;
    return Payload(block);
  }
  // Between a class and the heap, or to a larger class: a new block and a copy.
  void* moved = Allocate(state, size);
  if (!moved) return nullptr;
  std::memcpy(moved, payload, old < size ? old : size);
  Release(state, payload);
  return moved;
}

}  // namespace kvrt
