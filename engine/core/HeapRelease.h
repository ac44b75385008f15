// Keeps freed memory from staying in the process. Pictures pass through
// buffers of several MiB (file bytes, decoded pixels, the driver's copy of a
// texture); the C allocator keeps such blocks for reuse once a few have been
// freed, so a loading burst would stay resident long after it ended.
#pragma once

namespace engine {

// Once, before the first large allocation: blocks of a quarter MiB and more
// are mapped on their own and go back to the system when freed.
void KeepLargeBlocksReturnable();

// After a burst of allocations (pictures streamed in): hands the allocator's
// free pages back to the system.
void ReturnFreeHeap();

}  // namespace engine
