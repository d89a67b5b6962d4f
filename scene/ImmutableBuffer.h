#pragma once
// GPU buffers made once from their data and never written again.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"

// An immutable buffer of the bytes, bound as bindFlags says.
gpu::HResult CreateImmutableBuffer(gpu::Device& device, unsigned bindFlags, const void* data, std::uint64_t bytes,
                                   std::unique_ptr<gpu::Buffer>& out);

// Makes the buffer of the entries anew; none without a device or entries.
template <class T>
void RemakeImmutableBuffer(gpu::Device* device, unsigned bindFlags, std::span<const T> entries,
                           std::unique_ptr<gpu::Buffer>& out) {
  out.reset();
  if (device == nullptr || entries.empty()) return;
  // A buffer that cannot be made stays empty and draws nothing.
  gpu::IgnoreResult(CreateImmutableBuffer(*device, bindFlags, entries.data(), entries.size_bytes(), out));
}
