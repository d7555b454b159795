#pragma once

/**
 * Keeps the memory of large texts in the process once it has been used, instead of handing it
 * back to the system at every free. A chapter switch frees a whole chapter's text and builds
 * the next one of the same size; with fresh pages from the system each time, the faults of
 * touching them cost more than the decoding itself. Only the allocator's thresholds change;
 * a system that refuses them keeps its defaults, which are slower but correct.
 */
void keepLargeTextBuffersResident();
