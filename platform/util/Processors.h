#pragma once
// How many processors this process may run on, and how its pools of threads
// share them. The budget: the threads that work for one operation at a time
// are at most as many as the processors, the caller's own thread counted.
// - A file's reading: its one reader, the block workers that read ahead of it
//   (ReadAheadWorkers) and the page warmers beside it (PageWarmerThreads).
// - A hover pick: the calling thread and the pick workers (PickThreads).
// The pools of one operation wait while another runs.
#include <cstddef>
#include <cstdint>

// The processors of the process's affinity where the system tells them, else
// those the standard library reports; at least 1.
unsigned UsableProcessors();

// Processors from which a load also warms the pages of its arrays ahead; with
// fewer, they are better spent on reading.
inline constexpr unsigned kWarmerProcessors = 4;
// Files from this size on fill arrays of enough pages to warm them.
inline constexpr std::int64_t kWarmedFileBytes = std::int64_t{32} << 20;

// Threads that warm the pages of the arrays a file of that size fills: none
// for a smaller file or on fewer than kWarmerProcessors, else half the
// processors less one (at least one).
unsigned PageWarmerThreads(std::int64_t fileBytes, unsigned processors = UsableProcessors());

// Threads that read a file ahead of its one reader in blocks: none for a file
// of a few blocks or on one processor, else one for each processor that
// neither the reader nor the file's page warmers keep, at most most.
unsigned ReadAheadWorkers(std::int64_t fileBytes, std::size_t blockBytes, unsigned most,
                          unsigned processors = UsableProcessors());

// Threads of a hover pick, the calling one included: one per processor.
unsigned PickThreads(unsigned processors = UsableProcessors());
