// Drill-hole labels as the scene draws them: thousands of short strings a frame,
// each with its state restored.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/text/FontWrapper.h"

namespace {

// Members are destroyed in reverse order of declaration, so the font goes before its factory and
// both go before the device and the target.
struct LabelScene {
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<gpu::Texture2D> colour;
  std::unique_ptr<gpu::RenderTargetView> target;
  std::unique_ptr<text::FontFactory> factory;
  std::unique_ptr<text::FontWrapper> font;
  std::vector<std::wstring> names;

  // Gives false when the headless device, the texture, the target view or the font cannot be made.
  // The labels are "DH-1000" onward: 3 labels give DH-1000 to DH-1002. The target and viewport are
  // bound once here for every later draw.
  bool Make(int labels) {
    gpu::DeviceCreation creation = gpu::CreateHeadlessDevice();
    if (creation.status != gpu::CreateStatus::Created) return false;
    device = std::move(creation.device);
    gpu::Texture2DDesc desc;
    desc.width = 1280;
    desc.height = 720;
    desc.bindFlags = gpu::BindRenderTarget | gpu::BindShaderResource;
    if (gpu::Failed(device->CreateTexture2D(desc, nullptr, colour)) ||
        gpu::Failed(device->CreateRenderTargetView(colour.get(), target)))
      return false;
    device->ImmediateContext().OMSetRenderTargets(target.get(), nullptr);
    device->ImmediateContext().RSSetViewport({0, 0, 1280, 720, 0, 1});
    factory = text::FontFactory::Create();
    font = factory != nullptr ? factory->CreateFontWrapper(*device, L"Arial") : nullptr;
    for (int i = 0; i < labels; ++i) names.push_back(L"DH-" + std::to_wstring(1000 + i));
    return font != nullptr;
  }
};

// Each iteration is one frame that draws every label. Label i is placed at x = i % 1200 and y = (i
// / 40) % 700, so label 85 lands at (85, 2). The flush ends the frame, and the items processed are
// the labels drawn.
void BM_DrawStringLabels(benchmark::State& state) {
  LabelScene scene;
  if (!scene.Make(static_cast<int>(state.range(0)))) {
    state.SkipWithError("no headless device or font");
    return;
  }
  gpu::Context& context = scene.device->ImmediateContext();
  for (auto _ : state) {
    int i = 0;
    for (const std::wstring& name : scene.names) {
      scene.font->DrawString(context, name, 12.5f, static_cast<float>(i % 1200), static_cast<float>((i / 40) % 700),
                             0xFFFFFFFFu, text::DrawRestoreState);
      ++i;
    }
    context.Flush();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawStringLabels)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The text format is made once, outside the timing, but every label gets a new layout in every
// frame. The time therefore includes making the layouts as well as the aliased drawing.
void BM_LayoutLabels(benchmark::State& state) {
  LabelScene scene;
  if (!scene.Make(static_cast<int>(state.range(0)))) {
    state.SkipWithError("no headless device or font");
    return;
  }
  gpu::Context& context = scene.device->ImmediateContext();
  const auto layouts = scene.font->GetLayoutFactory();
  const auto format = layouts->CreateTextFormat(L"Arial", 400, text::FontStyle::Normal, 5, 12.5f, L"");
  for (auto _ : state) {
    int i = 0;
    for (const std::wstring& name : scene.names) {
      const auto layout = layouts->CreateTextLayout(name, *format, 100.0f, 100.0f);
      scene.font->DrawTextLayout(context, *layout, static_cast<float>(i % 1200), static_cast<float>((i / 40) % 700),
                                 0xFFFFFFFFu, text::DrawRestoreState | text::DrawAliased);
      ++i;
    }
    context.Flush();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutLabels)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
