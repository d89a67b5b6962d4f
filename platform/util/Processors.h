#pragma once
// How many processors this process may run on.

// The processors of the process's affinity where the system tells them, else
// those the standard library reports; at least 1.
unsigned UsableProcessors();

// Processors from which a load also warms the pages of its arrays ahead; with
// fewer, they are better spent on reading.
inline constexpr unsigned kWarmerProcessors = 4;
