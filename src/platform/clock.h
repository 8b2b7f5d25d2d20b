#pragma once
// The monotonic clock, ms since the program started. The toolkit's own elapsed time follows
// the wall clock here, which jumps when the clock is set; a benchmark needs one that does not.
int monotonicMilliseconds();

// Microseconds on the monotonic clock, for the frame log's stamps.
long long elapsedMicroseconds();
