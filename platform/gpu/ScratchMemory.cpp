#include "platform/gpu/ScratchMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <mutex>

namespace gpu {

bool KeepScratchMemory() {
#if defined(__GLIBC__)
  static std::once_flag once;
  static bool kept = false;
  std::call_once(once, [] {
    // A fixed mmap threshold also stops the library from raising the trim threshold by itself.
    kept = mallopt(M_MMAP_THRESHOLD, static_cast<int>(ScratchBlockLimit)) == 1 &&
           mallopt(M_TRIM_THRESHOLD, static_cast<int>(ScratchKeptLimit)) == 1;
  });
  return kept;
#else
  return false;
#endif
}

}  // namespace gpu
