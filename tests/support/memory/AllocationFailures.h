#pragma once
// Allocations through the global operator new that fail on purpose, for the
// tests of what a command does when memory runs out. A test executable that
// links this library has its operator new replaced; a failure is armed for the
// thread that makes the guard only, so that other threads (worker threads, the
// GL driver's) allocate as usual. Allocations the driver makes with malloc are
// never refused.
#include <cstddef>
#include <cstdint>

namespace testmemory {

// While it lives, every allocation of at least minimumBytes on this thread
// throws std::bad_alloc, as an address space with no room left for a large
// array does; smaller ones succeed.
class LargeAllocationsFail {
 public:
  explicit LargeAllocationsFail(std::size_t minimumBytes);
  ~LargeAllocationsFail();
  LargeAllocationsFail(const LargeAllocationsFail&) = delete;
  LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;

  // How many allocations were refused so far.
  std::uint64_t Refused() const;
};

// While it lives, allocation number n of at least minimumBytes on this thread
// (0 is the next one) throws std::bad_alloc, once; the others succeed.
class AllocationFails {
 public:
  static constexpr std::uint64_t Never = ~std::uint64_t{0};

  explicit AllocationFails(std::uint64_t n, std::size_t minimumBytes = 0);
  ~AllocationFails();
  AllocationFails(const AllocationFails&) = delete;
  AllocationFails& operator=(const AllocationFails&) = delete;

  // Whether that allocation came (and was refused).
  bool Happened() const;
  // The allocations of at least minimumBytes so far, a refused one too.
  std::uint64_t Seen() const;
};

}  // namespace testmemory
