#include "platform/memorytuning.h"

#include <malloc.h>

void keepLargeTextBuffersResident()
{
    // Blocks up to 32 MiB (the allocator's upper limit for this) come from the heap, so a
    // freed chapter's buffers are reused by the next one; and up to 256 MiB, the largest
    // chapter the editor takes, may lie free at the heap's top before it is trimmed.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}
