#include "device/sdl_screen.h"

#include <SDL.h>
#include <dlfcn.h>

#include "device/host.h"
#include "device/key_input.h"
#include "platform/win/host.h"
#include "platform/win/messages.h"

namespace quilla::host {
namespace {

// SDL2 is loaded when the window opens, not with the program: a headless run never maps it
// nor the thirty-odd libraries it brings (X11, Wayland, the sound servers and codecs).
#define QUILLA_SDL_FUNCTIONS(X)                                                                         \
  X(SDL_Init) X(SDL_Quit) X(SDL_GetError) X(SDL_SetHint) X(SDL_GetDisplayUsableBounds) X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) X(SDL_SetWindowSize) X(SDL_GetWindowSurface) X(SDL_UpdateWindowSurface)           \
  X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_FreeSurface) X(SDL_UpperBlitScaled) X(SDL_UpperBlit)        \
  X(SDL_PollEvent)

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
  int shownW = 0;  // the screen size the window was made for
  int shownH = 0;
  std::uint64_t shown = 0;  // the screen generation on view (0: show it again)
  bool penDown = false;
  KeyTranslator keys;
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
  const auto& surface = quilla::win::Screen();
  if (zoom <= 0) {
    SDL_Rect usable{};
    zoom = sdl->SDL_GetDisplayUsableBounds(0, &usable) == 0
               ? FittingZoom(surface.width, surface.height, usable.w, usable.h)
               : 2;
  }
  s->impl_->zoom = zoom;
  // The frame goes to the window's own surface in memory: no accelerated renderer (and none of
  // the OpenGL libraries it would map) stands behind it.
  sdl->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  s->impl_->window = sdl->SDL_CreateWindow("Quilla", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           surface.width * zoom, surface.height * zoom, 0);
  if (!s->impl_->window) {
    *error = std::string("SDL window: ") + sdl->SDL_GetError();
    sdl->SDL_Quit();
    return nullptr;
  }
  s->impl_->shownW = surface.width;
  s->impl_->shownH = surface.height;
  return s;
}

SdlScreen::~SdlScreen() {
  if (!impl_) return;
  const SdlLibrary* sdl = impl_->sdl;
  if (impl_->window) sdl->SDL_DestroyWindow(impl_->window);
  sdl->SDL_Quit();
}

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
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          impl_->shown = 0;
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
      case SDL_TEXTINPUT:
        for (const PhoneKeyEvent& k : impl_->keys.Translate(e)) {
          switch (k.kind) {
            case PhoneKeyEvent::Kind::kKeyDown: quilla::win::InjectKey(k.vk, true); break;
            case PhoneKeyEvent::Kind::kKeyUp: quilla::win::InjectKey(k.vk, false); break;
            case PhoneKeyEvent::Kind::kChar: quilla::win::InjectChar(k.ch); break;
            // F3 turns the phone, as the script's "rotate" does.
            case PhoneKeyEvent::Kind::kRotate: quilla::win::PostToUiThread([] { quilla::win::Rotate(); }); break;
          }
        }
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
  const SdlLibrary* sdl = impl_->sdl;
  const auto& screen = quilla::win::Screen();
  const int z = impl_->zoom;
  if (screen.width != impl_->shownW || screen.height != impl_->shownH) {
    // The phone turned: the window follows, and shows the screen once its surface has the new size.
    impl_->shownW = screen.width;
    impl_->shownH = screen.height;
    sdl->SDL_SetWindowSize(impl_->window, screen.width * z, screen.height * z);
  }
  SDL_Surface* target = sdl->SDL_GetWindowSurface(impl_->window);
  if (!target) return;
  impl_->shown = generation;
  SDL_Surface* frame = sdl->SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(screen.pixels.data()), screen.width, screen.height, 32, screen.width * 4,
      SDL_PIXELFORMAT_RGB888);
  if (!frame) return;
  SDL_Rect to{0, 0, screen.width * z, screen.height * z};
  if (z == 1)
    sdl->SDL_UpperBlit(frame, nullptr, target, &to);
  else
    sdl->SDL_UpperBlitScaled(frame, nullptr, target, &to);
  sdl->SDL_FreeSurface(frame);
  sdl->SDL_UpdateWindowSurface(impl_->window);
}

}  // namespace quilla::host
