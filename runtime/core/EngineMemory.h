#pragma once
// The engine's memory functions: the C heap, with each block's size kept in front of it.
// The engine asks for a block's usable size on every allocation and free; the Windows C
// runtime answers that with a heap query (HeapSize) that costs as much as the allocation.
#include <quickjs/quickjs.h>

namespace kvrt {

const JSMallocFunctions& EngineMemoryFunctions();

}  // namespace kvrt
