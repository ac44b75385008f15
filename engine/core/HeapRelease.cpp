#include "engine/core/HeapRelease.h"

#include <cstdlib>  // names the C library, for the test below

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void KeepLargeBlocksReturnable() {
#if defined(__GLIBC__)
    // Setting the threshold also stops glibc raising it as large blocks are freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void ReturnFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace engine
