/*
 * Describes a buffer with immutable usage, so the data passed here is its only content, and has
 * the device create it.
 */
#include "scene/ImmutableBuffer.h"

gpu::HResult CreateImmutableBuffer(gpu::Device& device, unsigned bindFlags, const void* data, std::uint64_t bytes,
                                   std::unique_ptr<gpu::Buffer>& out) {
  gpu::BufferDesc desc;
  desc.byteWidth = bytes;
  desc.usage = gpu::Usage::Immutable;
  desc.bindFlags = bindFlags;
  return device.CreateBuffer(desc, data, out);
}
