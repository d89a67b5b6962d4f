#include <stb_image.h>

#include <memory>

#include "platform/files/RegularFile.h"
#include "platform/gpu/Device.h"

namespace gpu {

HResult Device::CreateShaderResourceViewFromFile(const std::string& path, std::unique_ptr<ShaderResourceView>& out) {
  out.reset();
  // A pipe or a device (a name such as "/dev/stdin") could wait for input for ever.
  const files::FileHandle file = files::OpenRegularFile(path);
  if (!file) return E_Fail;
  int width = 0, height = 0, channels = 0;
  // The header first: a file that claims a huge size is refused before anything is allocated.
  if (stbi_info_from_file(file.get(), &width, &height, &channels) == 0) return E_Fail;
  if (width <= 0 || height <= 0 || width > mMaxTextureSize || height > mMaxTextureSize) return E_Fail;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_file(file.get(), &width, &height, &channels, 4),
                                                   stbi_image_free);
  if (!pixels) return E_Fail;
  Texture2DDesc desc;
  desc.width = static_cast<unsigned>(width);
  desc.height = static_cast<unsigned>(height);
  desc.mipLevels = 0;
  desc.format = Format::R8G8B8A8_UNorm;
  desc.bindFlags = BindShaderResource;
  std::unique_ptr<Texture2D> texture;
  if (const HResult hr = CreateTexture2D(desc, pixels.get(), texture); Failed(hr)) return hr;
  return CreateShaderResourceView(std::move(texture), out);
}

}  // namespace gpu
