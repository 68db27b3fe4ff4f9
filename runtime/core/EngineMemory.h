#pragma once
// The engine's memory: small blocks come from size classes kept by the runtime that owns
// them, larger ones from the C heap; each block's size sits in front of it. The Windows
// heap costs several times what these cost for the engine's many small, short-lived blocks,
// and it answers the engine's usable-size query on every allocation and free with a heap
// query. Freed small blocks stay in their class for the engine's next allocations and go
// back to the heap with the engine.
#include <quickjs/quickjs.h>

#include <cstddef>
#include <vector>

namespace kvrt {

class EngineMemory {
public:
  EngineMemory() = default;
  ~EngineMemory();
  EngineMemory(const EngineMemory&) = delete;
  EngineMemory& operator=(const EngineMemory&) = delete;

  // For JS_NewRuntime2, with this object as its opaque pointer; it must outlive the runtime.
  static const JSMallocFunctions& Functions();

  // The largest block served from the size classes. None under AddressSanitizer, so that
  // it sees a binding use engine memory after the engine freed it.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr std::size_t kLargestSmall = 0;
#else
  static constexpr std::size_t kLargestSmall = 512;
#endif

private:
  static constexpr std::size_t kGranule = 16;
  static constexpr std::size_t kClasses = 512 / kGranule;
  static constexpr std::size_t kChunk = 64 * 1024;

  struct FreeBlock {
    FreeBlock* next;
  };

  // A block of the size class's size, or null when the heap is exhausted.
  void* TakeSmall(std::size_t classIndex);
  void GiveSmall(void* block, std::size_t classIndex);

  static void* Allocate(JSMallocState* state, std::size_t size);
  static void Release(JSMallocState* state, void* payload);
  static void* Resize(JSMallocState* state, void* payload, std::size_t size);
  static std::size_t UsableSize(const void* payload);

  FreeBlock* freeLists[kClasses] = {};
  std::vector<void*> chunks;
  char* carve = nullptr;  // the unused end of the newest chunk
  std::size_t carveLeft = 0;
};

}  // namespace kvrt
