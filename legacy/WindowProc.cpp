// The main window's messages: menus, commands, mouse drags, the wheel, the
// resize of the views and Escape.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "legacy/AboutBox.h"
#include "legacy/DeviceObjects.h"
#include "legacy/MainWindowView.h"
#include "legacy/MenuTexts.h"
#include "legacy/ObjectCommands.h"
#include "legacy/Pentaro.h"
#include "legacy/ProjectReader.h"
#include "legacy/Renderer.h"
#include "legacy/Smoothing.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"

namespace pentaro {
namespace {

constexpr float DegreesToRadians = 0.017453292f;

// Shown by Open whenever reading the project fails.
const wchar_t ReadErrorText[] = L"Error en la lectura del fichero.";

// Without a showMessage callback the text is dropped.
void ShowBox(const Pentaro& program, const std::wstring& text, const std::wstring& caption) {
  if (program.showMessage) program.showMessage(text, caption);
}

// Hands the vertex-buffer builder to OpenProjectFile, shows the failure once and passes the result
// on; callers only ignore it.
HResult Open(Pentaro& program) {
  const HResult result = OpenProjectFile(program.state, &CreateSceneVertexBuffer);
  if (gpu::Failed(result)) ShowBox(program, ReadErrorText, L"Error");
  return result;
}

// The menu attached to the window when it has one, else the bar BuildMenus left in
// program.menuBar; null when neither exists, and then every check reads as unchecked and Check
// does nothing.
win::Menu* Bar(const Pentaro& program) {
  if (program.window && program.window->GetMenu()) return program.window->GetMenu();
  return program.menuBar.get();
}

bool IsChecked(const Pentaro& program, std::uint32_t command) {
  const win::Menu* bar = Bar(program);
  return bar && bar->IsChecked(command);
}

void Check(const Pentaro& program, std::uint32_t command, bool checked) {
  if (win::Menu* bar = Bar(program)) bar->Check(command, checked);
}

// A point of a mouse message in screen coordinates.
void ScreenPosition(const Pentaro& program, const win::Message& message, int& x, int& y) {
  x = message.x;
  y = message.y;
  // Without a view the client coordinates are kept as they are.
  if (program.view) program.view->ClientToScreen(x, y);
}

// Both items checked: no culling; FrontFace alone: Front culling; otherwise Back culling. Only the
// opaque description changes; the transparent one keeps its own mode.
void UpdateOpaqueCullMode(Pentaro& program) {
  const bool front = IsChecked(program, cmd::FrontFace);
  const bool back = IsChecked(program, cmd::BackFace);
  gpu::RasterizerDesc& desc = program.state.opaqueRasterizerDesc;
  if (front && back) {
    desc.cullMode = gpu::CullMode::None;
  } else if (front) {
    desc.cullMode = gpu::CullMode::Front;
  } else {
    desc.cullMode = gpu::CullMode::Back;
  }
}

// Keeps at least one of the two items checked: with only FrontFace checked, clicking it unchecks
// it and checks BackFace, which gives Back culling.
void ToggleFace(Pentaro& program, std::uint32_t clicked, std::uint32_t other) {
  Check(program, clicked, !IsChecked(program, clicked));
  if (!IsChecked(program, clicked) && !IsChecked(program, other)) Check(program, other, true);
  UpdateOpaqueCullMode(program);
}

// Chosen by the Help command: language 1 gets the Spanish text, any other value the English one.
const wchar_t HelpEnglish[] =
    L"Button down:\n - Left = turn the objects \n - Right = move the objects\n - Central roll = zoom\n"
    L"Button down + CONTROL:\n - Left = change the light direction \n - Central roll = change the light "
    L"intensity\nButton down + SHIFT:\n - Right = slowly zoom\n - Central rool = change the intensity of the "
    L"transparency (in transparent mode)";
const wchar_t HelpSpanish[] =
    L"Boton pulsado:\n - Izquierdo = giramos los objetos \n - Derecho = movemos los objetos\n - Rueda central = "
    L"acercamos o alejamos objetos\nBoton pulsado + CONTROL:\n - Izquierdo = cambiamos la direccion dela luz\n"
    L" - Rueda central = modifica la intensidad de la luz\nBoton pulsado + MAYUSCULAS:\n - Derecho = acercamos o "
    L"alejamos los objetos suavemente\n - Rueda central = modificamos grado de transparencia (en modo "
    L"transparente)";

// Runs for every command before the switch; a number outside both object ranges maps to no object
// and changes nothing. The index must also lie below the objects that were given a command and
// inside the flag vector.
void ToggleObjectItems(Pentaro& program, std::uint32_t command) {
  ViewerState& state = program.state;
  if (const auto k = ObjectOfVisibilityCommand(command);
      k && *k < ObjectsBeforeVisibilityCommand(state.nextObjectCommand) && *k < state.objectVisible.size()) {
    const bool visible = !state.objectVisible[*k];
    state.objectVisible[*k] = visible;
    for (win::Menu* popup : {state.menuKindTriangles, state.menuKindBlocks, state.menuKindSurfaces,
                             state.menuKindLines, state.menuKindPoints, state.menuKindDrillHoles}) {
      // Each of the six kind popups is asked to check the item, as it sits in one of them.
      if (popup) popup->Check(command, visible);
    }
  }
  if (const auto k = ObjectOfTransparencyCommand(command);
      k && TransparencyCommandOf(*k) < state.nextTransparencyCommand && *k < state.objectTransparent.size()) {
    const bool transparent = !state.objectTransparent[*k];
    state.objectTransparent[*k] = transparent;
    if (state.menuTransparent) state.menuTransparent->Check(command, transparent);
  }
}

// Returns 0 except when rebuilding the vertex buffer after smoothing fails with something other
// than out of memory.
win::MessageResult OnCommand(Pentaro& program, std::uint32_t command) {
  ViewerState& state = program.state;
  ToggleObjectItems(program, command);
  switch (command) {
    case cmd::New:
      // NewScene runs first, so the menus and scene state are reset whatever Open then returns.
      NewScene(program);
      gpu::IgnoreResult(Open(program));  // Open shows its own failure
      break;
    case cmd::Open: gpu::IgnoreResult(Open(program)); break;
    case cmd::SmoothAtOpen:
      // The flag and its check mark are kept in step.
      state.smoothOnOpen = !state.smoothOnOpen;
      Check(program, cmd::SmoothAtOpen, state.smoothOnOpen);
      break;
    case cmd::End:
      if (program.window) program.window->Destroy();
      break;
    case cmd::SmoothActives: {
      try {
        // The smoothing changes sceneVertices only; the buffer must be rebuilt before the change
        // shows.
        SmoothTriangleNormals(state);
      } catch (const std::bad_alloc&) {
        // Each object is smoothed whole or not at all: the buffer shows those that were.
        gpu::IgnoreResult(CreateSceneVertexBuffer(state));  // the smoothing's failure is the one passed on
        throw;
      }
      const HResult result = CreateSceneVertexBuffer(state);
      // An out-of-memory rebuild is turned into bad_alloc so it takes the same report path as the
      // smoothing's own failure in ViewerWindowProc.
      if (result == gpu::E_OutOfMemory) throw std::bad_alloc();
      if (gpu::Failed(result)) return result;
      break;
    }
    case cmd::SolidFace: {
      // The new mode is the opposite of the current one, so each click swaps solid and wireframe,
      // and both descriptions share it.
      const bool solid = state.opaqueRasterizerDesc.fillMode != gpu::FillMode::Solid;
      Check(program, cmd::SolidFace, solid);
      const gpu::FillMode mode = solid ? gpu::FillMode::Solid : gpu::FillMode::Wireframe;
      state.opaqueRasterizerDesc.fillMode = mode;
      state.transparentRasterizerDesc.fillMode = mode;
      break;
    }
    case cmd::FrontFace: ToggleFace(program, cmd::FrontFace, cmd::BackFace); break;
    case cmd::BackFace: ToggleFace(program, cmd::BackFace, cmd::FrontFace); break;
    case cmd::AutoTurn: {
      const bool on = !IsChecked(program, cmd::AutoTurn);
      Check(program, cmd::AutoTurn, on);
      // Five units of 0.005 degree make 0.025 degree of azimuth per frame. Releasing the capture
      // ends a running drag, since a capture change to any other window clears all six drag flags.
      state.cameraSpin = on ? 5.0f : 0.0f;
      win::ReleaseCapture();
      break;
    }
    case cmd::BackColor: {
      const std::optional<std::uint32_t> colour =
          win::ChooseColor(program.window.get(), 0, state.customColours, true);
      if (colour) {
        // The dialog gives 0x00BBGGRR; each byte over 255 gives a channel from 0 to 1. Example:
        // 0x0080FF00 gives red 0, green 1.0, blue 128/255, about 0.502.
        const float scale = 0.003921569f;
        state.backgroundColour = {static_cast<float>(*colour & 0xFFu) * scale,
                                  static_cast<float>((*colour >> 8) & 0xFFu) * scale,
                                  static_cast<float>((*colour >> 16) & 0xFFu) * scale};
      }
      break;
    }
    case cmd::Antialiased: {
      const bool on = !IsChecked(program, cmd::Antialiased);
      Check(program, cmd::Antialiased, on);
      // Set on both descriptions so opaque and transparent lines match.
      state.opaqueRasterizerDesc.antialiasedLineEnable = on;
      state.transparentRasterizerDesc.antialiasedLineEnable = on;
      break;
    }
    case cmd::Spanish:
      // Acts only on a real change; the notice is in the newly chosen language, and the captions
      // built in BuildMenus stay as they are.
      if (state.language == 2) {
        state.language = 1;
        Check(program, cmd::Spanish, true);
        Check(program, cmd::English, false);
        ShowBox(program, L"Para actualizar el idioma hay que reiniciar el programa.", L"Aviso");
      }
      break;
    case cmd::English:
      if (state.language == 1) {
        state.language = 2;
        Check(program, cmd::Spanish, false);
        Check(program, cmd::English, true);
        ShowBox(program, L"To update the language you have to restart the program.", L"Notice");
      }
      break;
    case cmd::Help:
      if (state.language != 1) {
        ShowBox(program, HelpEnglish, L"Help");
      } else {
        ShowBox(program, HelpSpanish, L"Ayuda");
      }
      break;
    case cmd::About: gpu::IgnoreResult(ShowAboutBox(program)); break;
    default: break;
  }
  return 0;
}

// Left button: Ctrl steers the light, an active AutoTurn changes the spin, otherwise it rotates.
// Right button: Shift zooms slowly, Ctrl spins the light, otherwise it pans. Only a flag is raised
// here; the capture keeps mouse moves coming while the pointer is outside the window.
void StartDrag(Pentaro& program, const win::Message& message) {
  ViewerState& state = program.state;
  ScreenPosition(program, message, state.lastMouseX, state.lastMouseY);
  const bool ctrl = (message.keyFlags & win::MK_CONTROL) != 0;
  const bool shift = (message.keyFlags & win::MK_SHIFT) != 0;
  if (message.kind == win::WM_LBUTTONDOWN) {
    if (ctrl) {
      state.dragLight = true;
    } else if (IsChecked(program, cmd::AutoTurn)) {
      state.dragSpin = true;
    } else {
      state.dragRotate = true;
    }
  } else if (shift) {
    state.dragSlowZoom = true;
  } else if (ctrl) {
    state.dragLightSpin = true;
  } else {
    state.dragPan = true;
  }
  if (program.window) {
    win::SetCapture(*program.window);
    program.window->SetClientCursor(win::Cursor::SizeAll);
  }
}

// -1 for a step up or left, +1 for down or right, 0 below the threshold.
int Step(std::int32_t last, std::int32_t now, std::int32_t threshold) {
  // The difference is taken in 64 bits so extreme coordinates cannot overflow. Example: threshold
  // 1, last 100, now 97: d is 3, giving -1 (up); any distance at or past the threshold counts as
  // one step.
  const std::int64_t d = std::int64_t{last} - now;
  if (d >= threshold) return -1;
  if (d <= -std::int64_t{threshold}) return 1;
  return 0;
}

void DragStep(Pentaro& program, const win::Message& message) {
  ViewerState& state = program.state;
  enum class Mode { None, Rotate, Light, Spin, SlowZoom, Pan, LightSpin };
  // If several flags are set, the first in this order wins.
  const Mode mode = state.dragRotate      ? Mode::Rotate
                    : state.dragLight     ? Mode::Light
                    : state.dragSpin      ? Mode::Spin
                    : state.dragSlowZoom  ? Mode::SlowZoom
                    : state.dragPan       ? Mode::Pan
                    : state.dragLightSpin ? Mode::LightSpin
                                          : Mode::None;
  if (mode == Mode::None) return;
  int x = 0, y = 0;
  ScreenPosition(program, message, x, y);
  const int th = state.dragThreshold;
  const int vertical = Step(state.lastMouseY, y, th);   // -1 up, +1 down
  const int horizontal = Step(state.lastMouseX, x, th);  // -1 left, +1 right
  // Raw pixel differences since the last recorded position, used by the pan only.
  const int dy = state.lastMouseY - y;
  const int dx = state.lastMouseX - x;

  switch (mode) {
    case Mode::Rotate:
    case Mode::Spin:
      // One degree per step. lastMouseY moves only when a step is taken, so small moves add up
      // until they pass the threshold.
      if (vertical != 0) {
        state.cameraElevation += static_cast<float>(vertical);
        state.lastMouseY = y;
      }
      // Clamped on every move, even one without a step.
      state.cameraElevation = std::clamp(state.cameraElevation, -89.0f, 89.0f);
      if (mode == Mode::Rotate && horizontal != 0) {
        state.cameraAzimuth += static_cast<float>(horizontal);
        state.lastMouseX = x;
      } else if (mode == Mode::Spin && x != state.lastMouseX) {
        state.cameraSpin += x > state.lastMouseX ? 1.0f : -1.0f;
        state.cameraSpin = std::clamp(state.cameraSpin, -45.0f, 45.0f);
        state.lastMouseX = x;
      }
      break;
    case Mode::Light:
      if (vertical != 0) {
        // Moving up (vertical -1) raises the light, the opposite of the camera's elevation.
        state.lightElevation -= static_cast<float>(vertical);
        state.lastMouseY = y;
      }
      state.lightElevation = std::clamp(state.lightElevation, -90.0f, 90.0f);
      if (horizontal != 0) {
        state.lightAzimuth += static_cast<float>(horizontal);
        state.lastMouseX = x;
      }
      break;
    case Mode::SlowZoom:
      if (vertical != 0) {
        // One percent of sceneSize per step; moving down moves the camera away, and the distance
        // never drops below 1.
        state.cameraDistance += static_cast<float>(vertical) * (state.sceneSize * 0.01f);
        state.lastMouseY = y;
      }
      state.cameraDistance = std::max(state.cameraDistance, 1.0f);
      break;
    case Mode::LightSpin:
      // Each horizontal move nudges the light spin by one, up to plus or minus 5; a move with no x
      // change sets it back to 0.
      if (x != state.lastMouseX) {
        state.lightSpin += x < state.lastMouseX ? 1.0f : -1.0f;
        state.lightSpin = std::clamp(state.lightSpin, -5.0f, 5.0f);
        state.lastMouseX = x;
      } else {
        state.lightSpin = 0.0f;
      }
      break;
    // Moves the target in file axes by the pixel difference times sceneSize over the window
    // height, so a drag across the whole height moves it by sceneSize. At elevation 0 a vertical
    // drag changes only z; tilting the camera shifts that part into x and y.
    case Mode::Pan: {
      const float e = state.cameraElevation * DegreesToRadians;
      const float a = state.cameraAzimuth * DegreesToRadians;
      const float s = state.sceneSize;
      // A height of at least 1 keeps the division finite when minimised.
      const float h = static_cast<float>(std::max<std::uint32_t>(state.windowHeight, 1));
      math::float3& target = state.cameraTarget;
      if (vertical != 0) {
        const float d = static_cast<float>(dy) * s / h;
        target.z -= std::cos(e) * d;
        target.x -= std::sin(a) * std::sin(e) * d;
        target.y -= std::cos(a) * std::sin(e) * d;
        state.lastMouseY = y;
      }
      if (horizontal != 0) {
        const float d = static_cast<float>(dx) * s / h;
        target.x += std::cos(a) * d;
        target.y -= std::sin(a) * d;
        state.lastMouseX = x;
      }
      break;
    }
    case Mode::None: break;
  }
}

// The sum is made in double before rounding to float, the same precision the Wheel guards compare
// in.
float StepDouble(float value, double step) { return static_cast<float>(static_cast<double>(value) + step); }

// Ctrl steps the ambient level by 0.05, Shift the transparency by 0.05, XBUTTON1 the distance by
// 1% of sceneSize, and a plain wheel by 10%.
void Wheel(ViewerState& state, const win::Message& message) {
  const bool backward = message.wheelDelta < 0;
  if (message.keyFlags & win::MK_CONTROL) {
    if (backward) {
      // The guard is tested before the step, so the level stays within about 0 to 2: 0.04 cannot
      // go lower, and 1.95 can still reach 2.0.
      if (static_cast<double>(state.ambientLevel) >= 0.05) state.ambientLevel = StepDouble(state.ambientLevel, -0.05);
    } else if (static_cast<double>(state.ambientLevel) <= 1.95) {
      state.ambientLevel = StepDouble(state.ambientLevel, 0.05);
    }
  } else if (message.keyFlags & win::MK_SHIFT) {
    if (backward) {
      // The same bounds check keeps the transparency within about 0 to 1.
      if (static_cast<double>(state.transparency) >= 0.05) state.transparency = StepDouble(state.transparency, -0.05);
    } else if (static_cast<double>(state.transparency) <= 0.95) {
      state.transparency = StepDouble(state.transparency, 0.05);
    }
  } else if (message.keyFlags & win::MK_XBUTTON1) {
    if (backward) {
      state.cameraDistance += state.sceneSize * 0.01f;
    } else if (static_cast<double>(state.cameraDistance) >=
               static_cast<double>(state.sceneSize) * 0.2004008016032064) {
      state.cameraDistance -= state.sceneSize * 0.01f;
    }
  } else {
    if (backward) {
      state.cameraDistance += state.sceneSize * 0.1f;
    } else if (state.cameraDistance >= 0.0f) {
      state.cameraDistance -= state.sceneSize * 0.1f;
    }
    // Example: sceneSize 100 and distance 5; a forward notch gives -5, raised here to 1.
    state.cameraDistance = std::max(state.cameraDistance, 1.0f);
  }
}

// Does nothing until the device and swap chain exist.
win::MessageResult Resize(Pentaro& program) {
  ViewerState& state = program.state;
  if (!state.deviceObjects || !state.deviceObjects->swapChain || !program.window) return 0;
  DeviceObjects& d = *state.deviceObjects;
  gpu::Device& device = *d.device;
  gpu::Context& context = device.ImmediateContext();
  const win::Size client = program.window->ClientSize();
  state.windowWidth = static_cast<std::uint32_t>(std::max(client.width, 0));
  state.windowHeight = static_cast<std::uint32_t>(std::max(client.height, 0));
  if (program.view) state.windowRect = program.view->OuterRect();
  // A minimised window has no client area: its buffers keep one pixel.
  const unsigned width = std::max(state.windowWidth, 1u);
  const unsigned height = std::max(state.windowHeight, 1u);

  // The render target is unbound and its view released before ResizeBuffers, as the swap chain
  // cannot resize buffers still referenced.
  context.OMSetRenderTargets(nullptr, nullptr);
  d.renderTargetView.reset();
  gpu::IgnoreResult(d.swapChain->ResizeBuffers(width, height));  // the views below are made for what it gave
  if (const HResult r = device.CreateRenderTargetView(d.swapChain->GetBuffer(), d.renderTargetView); gpu::Failed(r))
    return r;

  gpu::Texture2DDesc depthDesc;
  depthDesc.width = width;
  depthDesc.height = height;
  depthDesc.mipLevels = 1;
  depthDesc.format = gpu::Format::D32_Float;
  depthDesc.bindFlags = gpu::BindDepthStencil;
  std::unique_ptr<gpu::Texture2D> depthTexture;
  if (const HResult r = device.CreateTexture2D(depthDesc, nullptr, depthTexture); gpu::Failed(r)) return r;
  std::unique_ptr<gpu::DepthStencilView> depthView;
  if (const HResult r = device.CreateDepthStencilView(depthTexture.get(), depthView); gpu::Failed(r)) return r;
  // Stored only after both the texture and view are made, so a failure keeps the old depth pair.
  d.depthView = std::move(depthView);
  d.depthTexture = std::move(depthTexture);

  context.OMSetRenderTargets(d.renderTargetView.get(), d.depthView.get());
  context.RSSetViewport({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f});
  // A 45-degree vertical field of view (0.7853982 rad) with the aspect width over height: 800 by
  // 600 gives 1.333, near plane 0.1, far plane farPlane.
  state.projectionMatrix = math::MatrixPerspectiveFovLH(
      0.7853982f, static_cast<float>(width) / static_cast<float>(height), 0.1f, static_cast<float>(state.farPlane));
  return 0;
}

// In full screen, Escape only returns to the window; otherwise it destroys the window, and
// WM_DESTROY then ends the message loop.
void Escape(Pentaro& program) {
  ViewerState& state = program.state;
  gpu::SwapChain* chain = state.deviceObjects ? state.deviceObjects->swapChain.get() : nullptr;
  state.fullscreenState = chain && chain->GetFullscreenState();
  if (state.fullscreenState) {
    gpu::IgnoreResult(chain->SetFullscreenState(false));
  } else if (program.window) {
    program.window->Destroy();
  }
}

// Alt+Enter switches between the window and full screen.
void ToggleFullscreen(Pentaro& program) {
  ViewerState& state = program.state;
  gpu::SwapChain* chain = state.deviceObjects ? state.deviceObjects->swapChain.get() : nullptr;
  if (!chain) return;
  // A refused switch keeps the window as it is.
  gpu::IgnoreResult(chain->SetFullscreenState(!chain->GetFullscreenState()));
  // Read back after the attempt, so the flag follows what the swap chain really did.
  state.fullscreenState = chain->GetFullscreenState();
}

}  // namespace

// The bar is owned by program.menuBar; state.menuBar and the popup pointers in state do not own
// their menus. Caption indices are fixed by position in menuCaptions, and the initial check marks
// are the defaults NewScene restores.
void BuildMenus(Pentaro& program) {
  ViewerState& state = program.state;
  const auto& t = state.menuCaptions;
  auto bar = std::make_unique<win::Menu>();
  auto file = std::make_unique<win::Menu>();
  file->AppendString(cmd::New, t[0]);
  file->AppendString(cmd::Open, t[1]);
  file->AppendString(cmd::SmoothAtOpen, t[2], false);
  file->AppendSeparator();
  file->AppendString(cmd::End, t[3]);

  auto objects = std::make_unique<win::Menu>();
  // The six kind popups and the transparency popup are kept in state so object items can be
  // checked and deleted there.
  state.menuKindTriangles = objects->AppendPopup(t[5]);
  state.menuKindBlocks = objects->AppendPopup(t[6]);
  state.menuKindSurfaces = objects->AppendPopup(t[7]);
  state.menuKindLines = objects->AppendPopup(t[8]);
  state.menuKindPoints = objects->AppendPopup(t[9]);
  state.menuKindDrillHoles = objects->AppendPopup(t[10]);

  auto view = std::make_unique<win::Menu>();
  view->AppendString(cmd::SmoothActives, t[12]);
  state.menuTransparent = view->AppendPopup(t[13]);
  view->AppendSeparator();
  view->AppendString(cmd::SolidFace, t[14], true);
  view->AppendSeparator();
  view->AppendString(cmd::AutoTurn, t[15], false);
  view->AppendSeparator();
  view->AppendString(cmd::FrontFace, t[16], true);
  view->AppendString(cmd::BackFace, t[17], true);

  auto setup = std::make_unique<win::Menu>();
  setup->AppendString(cmd::BackColor, t[19]);
  auto language = std::make_unique<win::Menu>();
  language->AppendString(cmd::Spanish, t[26], state.language == 1);
  language->AppendString(cmd::English, t[27], state.language != 1);
  state.menuLanguage = setup->AppendPopup(t[25], std::move(language));
  setup->AppendString(cmd::Antialiased, t[20], false);

  auto help = std::make_unique<win::Menu>();
  help->AppendString(cmd::Help, t[22]);
  help->AppendString(cmd::About, t[23]);

  state.menuFile = bar->AppendPopup(t[4], std::move(file));
  state.menuObjects = bar->AppendPopup(t[11], std::move(objects));
  state.menuView = bar->AppendPopup(t[18], std::move(view));
  state.menuSetup = bar->AppendPopup(t[21], std::move(setup));
  state.menuHelp = bar->AppendPopup(t[24], std::move(help));
  state.menuBar = bar.get();
  program.menuBar = std::move(bar);
}

void NewScene(Pentaro& program) {
  ViewerState& state = program.state;
  // From the next numbers down to the first; the next ones carry no item yet.
  for (std::size_t k = ObjectsBeforeVisibilityCommand(state.nextObjectCommand) + 1; k-- > 0;) {
    for (win::Menu* popup : {state.menuKindTriangles, state.menuKindBlocks, state.menuKindSurfaces,
                             state.menuKindLines, state.menuKindPoints, state.menuKindDrillHoles}) {
      if (popup) popup->DeleteByCommand(VisibilityCommandOf(k));
    }
  }
  // When the next number maps to no object, only object 0's item is tried.
  for (std::size_t k = ObjectOfTransparencyCommand(state.nextTransparencyCommand).value_or(0) + 1; k-- > 0;) {
    if (state.menuTransparent) state.menuTransparent->DeleteByCommand(TransparencyCommandOf(k));
  }
  // Restores the check marks BuildMenus starts with.
  Check(program, cmd::SolidFace, true);
  Check(program, cmd::AutoTurn, false);
  Check(program, cmd::FrontFace, true);
  Check(program, cmd::BackFace, true);
  ClearSceneState(state);
}

namespace {

win::MessageResult HandleMessage(Pentaro& program, const win::Message& message) {
  ViewerState& state = program.state;
  switch (message.kind) {
    // The menus are built when the window is created, before any command can arrive.
    case win::WM_CREATE: BuildMenus(program); return 0;
    case win::WM_DESTROY: win::PostQuitMessage(0); return 0;
    case win::WM_MOVE:
      if (program.view) state.windowRect = program.view->OuterRect();
      return 0;
    case win::WM_SIZE: return Resize(program);
    case win::WM_PAINT: return 0;
    case win::WM_KEYDOWN:
      if (message.virtualKey == win::VK_ESCAPE) Escape(program);
      return 0;
    case win::WM_MENUCHAR:
      // Alt+Enter comes as a menu character no menu claims. MNC_CLOSE in the high word closes the
      // menu instead of leaving the system to treat the key as unmatched.
      if (message.character == U'\r' || message.character == U'\n') {
        ToggleFullscreen(program);
        return static_cast<win::MessageResult>(win::MNC_CLOSE) << 16;
      }
      return win::DefaultHandling(message);
    case win::WM_COMMAND: return OnCommand(program, message.command);
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN: StartDrag(program, message); return 0;
    case win::WM_LBUTTONUP:
    case win::WM_RBUTTONUP:
    // Any button release ends a drag through the capture change that follows.
    case win::WM_MBUTTONUP: win::ReleaseCapture(); return 0;
    // The middle button starts no drag; the wheel arrives as WM_MOUSEWHEEL.
    case win::WM_MBUTTONDOWN: return 0;
    case win::WM_MOUSEMOVE: DragStep(program, message); return 0;
    case win::WM_MOUSEWHEEL: Wheel(state, message); return 0;
    // A capture change to any other window clears all six drag flags.
    case win::WM_CAPTURECHANGED: {
      const bool ours = program.window && message.captureWindow == program.window.get();
      state.dragRotate = state.dragSpin = state.dragLight = ours;
      state.dragPan = state.dragSlowZoom = state.dragLightSpin = ours;
      return 0;
    }
    default: return win::DefaultHandling(message);
  }
}

}  // namespace

// The guard stops a second report while one is being shown, for example if showing it leads back
// here. If the box itself runs out of memory, the text goes to stderr instead.
void ReportOutOfMemory(Pentaro& program) {
  if (program.reportingOutOfMemory) return;
  program.reportingOutOfMemory = true;
  try {
    ShowBox(program, OutOfMemoryText, L"Error");
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%ls\n", OutOfMemoryText);
  }
  program.reportingOutOfMemory = false;
}

// Every handler runs inside this catch, so bad_alloc from any message is reported and the message
// counts as handled with 0.
win::MessageResult ViewerWindowProc(Pentaro& program, const win::Message& message) {
  try {
    return HandleMessage(program, message);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(program);
    return 0;
  }
}

}  // namespace pentaro
