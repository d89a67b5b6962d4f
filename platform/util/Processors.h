#pragma once
// How many processors this process may run on.
#include <cstddef>
#include <cstdint>

// The processors of the process's affinity where the system tells them, else
// those the standard library reports; at least 1.
unsigned UsableProcessors();

// Processors from which a load also warms the pages of its arrays ahead; with
// fewer, they are better spent on reading.
inline constexpr unsigned kWarmerProcessors = 4;

// Threads that read a file ahead of its one reader in blocks: none for a file of
// a few blocks or on one processor, else one for each processor that neither the
// reader nor a page warmer keeps, at most most.
unsigned ReadAheadWorkers(std::int64_t fileBytes, std::size_t blockBytes, unsigned most);
