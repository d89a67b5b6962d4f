/*
 * Replaces the global operator new so that tests can make chosen allocations throw std::bad_alloc.
 * The guard classes only set fields of one thread_local Armed record, and each new on that thread
 * asks Refuse first. The large-size rule is checked before the counting one, so an allocation it
 * refuses is not counted. Other allocations go through malloc with the new-handler loop, and the
 * matching deletes release them with free.
 */
#include "tests/support/memory/AllocationFailures.h"

#include <cstdlib>
#include <new>

namespace testmemory {
namespace {

// Plain values only: nothing here may allocate.
struct Armed {
  bool large = false;
  std::size_t minimumBytes = 0;
  std::uint64_t refused = 0;
  bool counting = false;
  std::size_t countedBytes = 0;  // the smallest allocation counted
  std::uint64_t failing = 0;  // the number of the one that fails
  std::uint64_t seen = 0;
  bool happened = false;
};
thread_local Armed armed;

bool Refuse(std::size_t bytes) {
  if (armed.large && bytes >= armed.minimumBytes) {
    ++armed.refused;
    return true;
  }
  if (armed.counting && bytes >= armed.countedBytes) {
    // seen counts every allocation of countedBytes or more, the refused one included. With n = 2,
    // the third such allocation fails, and later ones succeed because happened is set.
    if (armed.seen++ == armed.failing && !armed.happened) {
      armed.happened = true;
      return true;
    }
  }
  return false;
}

}  // namespace

LargeAllocationsFail::LargeAllocationsFail(std::size_t minimumBytes) {
  armed.large = true;
  armed.minimumBytes = minimumBytes;
  // Resetting refused makes Refused count this guard's refusals only.
  armed.refused = 0;
}

LargeAllocationsFail::~LargeAllocationsFail() { armed.large = false; }

std::uint64_t LargeAllocationsFail::Refused() const { return armed.refused; }

AllocationFails::AllocationFails(std::uint64_t n, std::size_t minimumBytes) {
  armed.counting = true;
  armed.countedBytes = minimumBytes;
  armed.failing = n;
  armed.seen = 0;
  armed.happened = false;
}

AllocationFails::~AllocationFails() { armed.counting = false; }

bool AllocationFails::Happened() const { return armed.happened; }

std::uint64_t AllocationFails::Seen() const { return armed.seen; }

}  // namespace testmemory

void* operator new(std::size_t bytes) {
  if (testmemory::Refuse(bytes)) throw std::bad_alloc();
  for (;;) {
    // A zero size asks for one byte, because malloc(0) may return null while operator new must
    // return a non-null pointer.
    if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) return memory;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// This new takes its memory from malloc, so delete must release it with free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
