#include "display/WindowBackend.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "display/ColourWidening.h"
#include "display/RefreshClock.h"

namespace {

// What the window offers: the 320x200 modes of the usual depths, each with
// a linear frame buffer.
constexpr std::array<DisplayModeInfo, 3> WindowModes{{
    {0x10D, 320, 200, 1, 15, 0xE0000000},
    {0x10E, 320, 200, 1, 16, 0xE0000000},
    {0x10F, 320, 200, 1, 32, 0xE0000000},
}};

enum class WindowPhase { Starting, Ready, Failed };

}  // namespace

struct CWindowBackend::State {
  WindowSettings Settings;
  std::thread Thread;

  std::mutex Lock;
  std::condition_variable Changed;
  WindowPhase Phase = WindowPhase::Starting;
  bool ShowRequested = false;
  bool StopRequested = false;
  std::array<Pixel16, FramePixels> Latest{};  // the last presented frame
  std::uint64_t LatestSerial = 0;

  std::array<Pixel16, FramePixels> Screen{};  // the mapped picture (main thread only)
  std::optional<CRefreshClock> Clock;
  std::atomic<int> Key{0};

  void Run();
};

namespace {

struct WindowResources {
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Frame = nullptr;   // 320x200, filled through the colour table
  SDL_Texture* Sharp = nullptr;   // the frame blown up by whole pixels, or null
  ~WindowResources() {
    if (Sharp) SDL_DestroyTexture(Sharp);
    if (Frame) SDL_DestroyTexture(Frame);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
  }
};

bool CreateWindow(const WindowSettings& settings, WindowResources& r) {
  const int scale = settings.Scale < 1 ? 1 : settings.Scale;
  const int shownHeight = settings.SquarePixels ? 200 : 240;
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  if (settings.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  r.Window = SDL_CreateWindow("zolvi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                              shownHeight * scale, flags);
  if (!r.Window) return false;
  r.Renderer = SDL_CreateRenderer(r.Window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!r.Renderer) r.Renderer = SDL_CreateRenderer(r.Window, -1, 0);
  if (!r.Renderer) return false;
  // Letterboxed at the shown aspect whatever the window's size.
  SDL_RenderSetLogicalSize(r.Renderer, 320 * scale, shownHeight * scale);
  r.Frame = SDL_CreateTexture(r.Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              ScreenWidth, ScreenHeight);
  if (!r.Frame) return false;
  SDL_SetTextureScaleMode(r.Frame, SDL_ScaleModeNearest);
  // The 1.2 stretch of the rows is not a whole number of pixels: blow the
  // frame up by whole pixels first, then let the final stretch smooth only
  // the seams, so that pixels stay sharp and rows stay even.
  if (!settings.SquarePixels && SDL_RenderTargetSupported(r.Renderer)) {
    const int k = scale < 2 ? 2 : scale;
    r.Sharp = SDL_CreateTexture(r.Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                ScreenWidth * k, ScreenHeight * k);
    if (r.Sharp) SDL_SetTextureScaleMode(r.Sharp, SDL_ScaleModeLinear);
  }
  return true;
}

void Draw(WindowResources& r) {
  SDL_SetRenderDrawColor(r.Renderer, 0, 0, 0, 255);
  if (r.Sharp) {
    SDL_SetRenderTarget(r.Renderer, r.Sharp);
    SDL_RenderCopy(r.Renderer, r.Frame, nullptr, nullptr);
    SDL_SetRenderTarget(r.Renderer, nullptr);
    SDL_RenderClear(r.Renderer);
    SDL_RenderCopy(r.Renderer, r.Sharp, nullptr, nullptr);
  } else {
    SDL_RenderClear(r.Renderer);
    SDL_RenderCopy(r.Renderer, r.Frame, nullptr, nullptr);
  }
  SDL_RenderPresent(r.Renderer);
}

// Any key, and closing the window, leave a key pending.
void PumpEvents(std::atomic<int>& key) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_QUIT ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
      key.store(1);
  }
}

// SDL falls back to drivers that show nothing when it finds no display;
// a window there would play the show where no one can see it or end it.
bool DriverShowsNothing() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void SayNoWindow(const char* why) {
  std::fprintf(stderr, "zolvi: cannot open a window (%s); to record the show instead, use --capture FILE\n",
               why);
}

}  // namespace

void CWindowBackend::State::Run() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || DriverShowsNothing()) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
      SayNoWindow("no display was found");
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    } else {
      SayNoWindow(SDL_GetError());
    }
    SDL_TLSCleanup();  // SDL keeps its error text per thread
    std::lock_guard g(Lock);
    Phase = WindowPhase::Failed;
    Changed.notify_all();
    return;
  }
  {
    WindowResources r;
    const bool ok = CreateWindow(Settings, r);
    if (!ok) SayNoWindow(SDL_GetError());
    {
      std::lock_guard g(Lock);
      Phase = ok ? WindowPhase::Ready : WindowPhase::Failed;
      Changed.notify_all();
    }
    std::array<Pixel16, FramePixels> local{};
    std::uint64_t shownSerial = 0;
    bool shown = false;
    while (ok) {
      const auto loopStart = std::chrono::steady_clock::now();
      PumpEvents(Key);
      bool fresh = false;
      {
        std::lock_guard g(Lock);
        if (StopRequested) break;
        if (ShowRequested && !shown) {
          SDL_ShowWindow(r.Window);
          shown = true;
          fresh = true;
        }
        if (LatestSerial != shownSerial) {
          local = Latest;
          shownSerial = LatestSerial;
          fresh = true;
        }
      }
      if (fresh) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(r.Frame, nullptr, &pixels, &pitch) == 0) {
          for (int y = 0; y < ScreenHeight; ++y)
            WidenToXrgb32(local.data() + y * ScreenWidth, ScreenWidth,
                          reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                           y * pitch));
          SDL_UnlockTexture(r.Frame);
        }
      }
      if (shown) Draw(r);
      // Where the present does not wait for the monitor (no vsync, or a
      // virtual display), keep to about 60 frames a second.
      const auto spent = std::chrono::steady_clock::now() - loopStart;
      if (!shown || spent < std::chrono::milliseconds(4))
        std::this_thread::sleep_until(loopStart + std::chrono::microseconds(16667));
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_TLSCleanup();
}

CWindowBackend::CWindowBackend(const WindowSettings& settings) : S(std::make_unique<State>()) {
  S->Settings = settings;
}

CWindowBackend::~CWindowBackend() { RestoreTextMode(nullptr); }

std::span<const DisplayModeInfo> CWindowBackend::ListModes() {
  // Opening the display is what tells whether there is one.
  if (!S->Thread.joinable()) S->Thread = std::thread([s = S.get()] { s->Run(); });
  std::unique_lock g(S->Lock);
  S->Changed.wait(g, [&] { return S->Phase != WindowPhase::Starting; });
  if (S->Phase == WindowPhase::Failed) {
    g.unlock();
    S->Thread.join();
    return {};
  }
  return WindowModes;
}

Pixel16* CWindowBackend::MapFrameBuffer(const DisplayModeInfo&) {
  S->Screen.fill(0);
  return S->Screen.data();
}

void CWindowBackend::SetMode(std::uint16_t) {
  S->Clock.emplace(S->Settings.RefreshRate);
  std::lock_guard g(S->Lock);
  S->ShowRequested = true;
}

void CWindowBackend::ShowScreen() {
  std::lock_guard g(S->Lock);
  S->Latest = S->Screen;
  ++S->LatestSerial;
}

void CWindowBackend::WaitForRetrace() {
  if (S->Clock) S->Clock->WaitForNextRefresh();
}

std::uint64_t CWindowBackend::RefreshCount() { return S->Clock ? S->Clock->CurrentRefresh() : 0; }

int CWindowBackend::KeyPending() { return S->Key.load(); }

void CWindowBackend::RestoreTextMode(Pixel16*) {
  if (!S->Thread.joinable()) return;
  {
    std::lock_guard g(S->Lock);
    S->StopRequested = true;
  }
  S->Thread.join();
}
