#include "device/sdl_screen.h"

#include <SDL.h>
#include <dlfcn.h>

#include "platform/win/host.h"
#include "platform/win/messages.h"

namespace quilla::host {
namespace {

// SDL2 is loaded when the window opens, not with the program: a headless run never maps it
// nor the thirty-odd libraries it brings (X11, Wayland, the sound servers and codecs).
#define QUILLA_SDL_FUNCTIONS(X)                                                                              \
  X(SDL_Init) X(SDL_Quit) X(SDL_GetError) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_SetWindowSize)      \
  X(SDL_CreateRenderer) X(SDL_DestroyRenderer) X(SDL_CreateTexture) X(SDL_DestroyTexture) X(SDL_UpdateTexture) \
  X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_PollEvent)

struct SdlLibrary {
#define QUILLA_SDL_POINTER(name) decltype(&::name) name = nullptr;
  QUILLA_SDL_FUNCTIONS(QUILLA_SDL_POINTER)
#undef QUILLA_SDL_POINTER
};

// The library's functions, or null with the reason (loaded once, never unloaded).
const SdlLibrary* LoadSdl(std::string* error) {
  static SdlLibrary library;
  static std::string failure;
  static bool loaded = [] {
    void* handle = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      failure = std::string("SDL: ") + ::dlerror();
      return false;
    }
#define QUILLA_SDL_RESOLVE(name)                                                     \
  library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));        \
  if (library.name == nullptr) {                                                    \
    failure = "SDL: the library has no " #name;                                      \
    return false;                                                                    \
  }
    QUILLA_SDL_FUNCTIONS(QUILLA_SDL_RESOLVE)
#undef QUILLA_SDL_RESOLVE
    return true;
  }();
  if (!loaded) *error = failure;
  return loaded ? &library : nullptr;
}

}  // namespace

struct SdlScreen::Impl {
  const SdlLibrary* sdl = nullptr;
  int zoom = 2;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureW = 0;
  int textureH = 0;
  std::uint64_t shown = 0;
  bool penDown = false;
};

std::unique_ptr<SdlScreen> SdlScreen::Open(int zoom, std::string* error) {
  const SdlLibrary* sdl = LoadSdl(error);
  if (sdl == nullptr) return nullptr;
  if (sdl->SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("SDL: ") + sdl->SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlScreen> s(new SdlScreen());
  s->impl_ = std::make_unique<Impl>();
  s->impl_->sdl = sdl;
  s->impl_->zoom = zoom;
  const auto& surface = quilla::win::Screen();
  s->impl_->window = sdl->SDL_CreateWindow("Quilla", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           surface.width * zoom, surface.height * zoom, 0);
  if (!s->impl_->window) {
    *error = std::string("SDL window: ") + sdl->SDL_GetError();
    sdl->SDL_Quit();
    return nullptr;
  }
  s->impl_->renderer = sdl->SDL_CreateRenderer(s->impl_->window, -1, SDL_RENDERER_SOFTWARE);
  if (!s->impl_->renderer) {
    *error = std::string("SDL renderer: ") + sdl->SDL_GetError();
    sdl->SDL_DestroyWindow(s->impl_->window);
    sdl->SDL_Quit();
    return nullptr;
  }
  return s;
}

SdlScreen::~SdlScreen() {
  if (!impl_) return;
  const SdlLibrary* sdl = impl_->sdl;
  if (impl_->texture) sdl->SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) sdl->SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) sdl->SDL_DestroyWindow(impl_->window);
  sdl->SDL_Quit();
}

namespace {

UINT KeyFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_F1: return VK_F1;
    case SDLK_F2: return VK_F2;
    default: break;
  }
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
  return 0;
}

}  // namespace

void SdlScreen::Poll() {
  SDL_Event e;
  const int z = impl_->zoom;
  while (impl_->sdl->SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quilla::win::RequestClose();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quilla::win::RequestClose();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) impl_->shown = 0;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          impl_->penDown = true;
          quilla::win::InjectPenDown(e.button.x / z, e.button.y / z);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && impl_->penDown) {
          impl_->penDown = false;
          quilla::win::InjectPenUp(e.button.x / z, e.button.y / z);
        }
        break;
      case SDL_MOUSEMOTION:
        if (impl_->penDown) quilla::win::InjectPenMove(e.motion.x / z, e.motion.y / z);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // F3 turns the phone, as the script's "rotate" does.
        if (e.key.keysym.sym == SDLK_F3) {
          if (e.type == SDL_KEYDOWN && !e.key.repeat) quilla::win::PostToUiThread([] { quilla::win::Rotate(); });
          break;
        }
        if (UINT vk = KeyFor(e.key.keysym.sym)) quilla::win::InjectKey(vk, e.type == SDL_KEYDOWN);
        break;
      default:
        break;
    }
  }
  Present();
}

void SdlScreen::Present() {
  const std::uint64_t generation = quilla::win::ScreenGeneration();
  if (generation == impl_->shown) return;
  impl_->shown = generation;
  const SdlLibrary* sdl = impl_->sdl;
  const auto& surface = quilla::win::Screen();
  if (surface.width != impl_->textureW || surface.height != impl_->textureH) {
    if (impl_->texture) sdl->SDL_DestroyTexture(impl_->texture);
    impl_->texture = sdl->SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                            surface.width, surface.height);
    impl_->textureW = surface.width;
    impl_->textureH = surface.height;
    sdl->SDL_SetWindowSize(impl_->window, surface.width * impl_->zoom, surface.height * impl_->zoom);
  }
  if (!impl_->texture) return;
  sdl->SDL_UpdateTexture(impl_->texture, nullptr, surface.pixels.data(), surface.width * 4);
  sdl->SDL_RenderClear(impl_->renderer);
  sdl->SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
  sdl->SDL_RenderPresent(impl_->renderer);
}

}  // namespace quilla::host
