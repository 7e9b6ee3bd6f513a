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
#include <utility>
#include <vector>

#include "display/ColourWidening.h"
#include "display/RefreshClock.h"
#include "display/RowStretch.h"

namespace {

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
  SDL_Texture* Frame = nullptr;  // 320x200, filled through the colour table
  SDL_Texture* Sharp = nullptr;  // the frame blown up by whole pixels, or null
  // On a renderer without a graphics card the picture is scaled here to
  // the window's own size, which the renderer then only copies: Rows are
  // the shown rows, each pixel repeated Across times. Empty otherwise.
  std::vector<StretchedRow> Rows;
  int Across = 1;
  std::vector<std::uint32_t> Wide;  // the frame widened, before the stretch
  std::vector<std::uint32_t> Line;  // one row of it, blended
  void Swap(WindowResources& other) {
    std::swap(Window, other.Window);
    std::swap(Renderer, other.Renderer);
    std::swap(Frame, other.Frame);
    std::swap(Sharp, other.Sharp);
    std::swap(Rows, other.Rows);
    std::swap(Across, other.Across);
    std::swap(Wide, other.Wide);
    std::swap(Line, other.Line);
  }
  ~WindowResources() {
    if (Sharp) SDL_DestroyTexture(Sharp);
    if (Frame) SDL_DestroyTexture(Frame);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
  }
};

// The render driver SDL would pick anyway, unless that is OpenGL done in
// software (a virtual display, a machine without a graphics driver): then
// SDL's own software renderer does the same work for a fraction of the
// processor time, without a dozen threads of its own. A render driver named
// in the environment (SDL_RENDER_DRIVER) is always taken as it is.
int SoftwareDriverIndex() {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) return i;
  }
  return -1;
}

bool OnSoftwareOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
      std::strncmp(info.name, "opengl", 6) != 0 || SDL_GL_GetCurrentContext() == nullptr)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned GlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(getString(GlRenderer));
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
    if (std::strstr(name, soft) != nullptr) return true;
  return false;
}

int ShownHeight(const WindowSettings& settings) { return settings.SquarePixels ? 200 : 240; }

// The scale asked for, or the largest at which the window fits on the
// screen when that one does not (with a note that says so).
int ScaleThatFits(const WindowSettings& settings) {
  const int wanted = settings.Scale < 1 ? 1 : settings.Scale;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return wanted;
  int scale = wanted;
  while (scale > 1 && (320 * scale > usable.w || ShownHeight(settings) * scale > usable.h)) --scale;
  if (scale < wanted)
    std::fprintf(stderr, "zolvi: --scale %d does not fit on the screen (%dx%d); using --scale %d\n",
                 wanted, usable.w, usable.h, scale);
  return scale;
}

bool CreateWindow(const WindowSettings& settings, int driverIndex, WindowResources& r) {
  const int scale = settings.Scale < 1 ? 1 : settings.Scale;
  const int shownHeight = ShownHeight(settings);
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  int width = 320 * scale;
  int height = shownHeight * scale;
  SDL_Rect screen{};
  if (settings.Fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // As large as the screen from the start: without a window manager to
    // make it full screen, the window covers the screen by itself.
    if (SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0) {
      width = screen.w;
      height = screen.h;
    }
  }
  r.Window = SDL_CreateWindow("zolvi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
  if (!r.Window) return false;
  r.Renderer = SDL_CreateRenderer(r.Window, driverIndex, SDL_RENDERER_PRESENTVSYNC);
  if (!r.Renderer) r.Renderer = SDL_CreateRenderer(r.Window, driverIndex, 0);
  if (!r.Renderer) return false;
  // Letterboxed at the shown aspect whatever the window's size.
  SDL_RenderSetLogicalSize(r.Renderer, 320 * scale, shownHeight * scale);
  const int repeat = scale < 2 ? 2 : scale;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r.Renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    // Scaling and smoothing the whole picture through the renderer costs
    // more than the show itself: here only the seams between rows are
    // blended and the rest is copied.
    r.Rows =
        BuildRowStretch(ScreenHeight, shownHeight * scale, settings.SquarePixels ? scale : repeat);
    r.Across = scale;
    r.Wide.resize(FramePixels);
    r.Line.resize(ScreenWidth);
  }
  r.Frame = SDL_CreateTexture(r.Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              r.Rows.empty() ? ScreenWidth : ScreenWidth * r.Across,
                              r.Rows.empty() ? ScreenHeight : static_cast<int>(r.Rows.size()));
  if (!r.Frame) return false;
  SDL_SetTextureScaleMode(r.Frame, SDL_ScaleModeNearest);
  if (!r.Rows.empty()) return true;
  // The 1.2 stretch of the rows is not a whole number of pixels: blow the
  // frame up by whole pixels first, then let the final stretch smooth only
  // the seams, so that pixels stay sharp and rows stay even.
  if (!settings.SquarePixels && SDL_RenderTargetSupported(r.Renderer)) {
    r.Sharp = SDL_CreateTexture(r.Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                ScreenWidth * repeat, ScreenHeight * repeat);
    if (r.Sharp) SDL_SetTextureScaleMode(r.Sharp, SDL_ScaleModeLinear);
  }
  return true;
}

bool OpenWindow(const WindowSettings& settings, WindowResources& r) {
  if (!CreateWindow(settings, -1, r)) return false;
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr || !OnSoftwareOpenGl(r.Renderer)) return true;
  const int software = SoftwareDriverIndex();
  if (software < 0) return true;
  // Its picture goes to the window by shared memory, not once more through
  // OpenGL (unless the environment says otherwise).
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  WindowResources plain;
  if (!CreateWindow(settings, software, plain)) return true;  // keep the one that works
  r.Swap(plain);
  return true;
}

// How often the window is drawn: at most once per refresh of the monitor.
// A present that waits for the monitor's retrace may start a little before
// the refresh is over (and then waits for the retrace); SDL's software
// renderer says it waits but does not, so it is held to whole refreshes.
struct PresentPacing {
  std::chrono::nanoseconds Period;
  std::chrono::nanoseconds Gap;  // from the start of a present to the next
};

PresentPacing PacingFor(const WindowResources& r) {
  SDL_DisplayMode mode{};
  const int hz = SDL_GetWindowDisplayMode(r.Window, &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : 60;
  const std::chrono::nanoseconds period(1'000'000'000 / hz);
  SDL_RendererInfo info{};
  const bool waits = SDL_GetRendererInfo(r.Renderer, &info) == 0 &&
                     (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                     (info.flags & SDL_RENDERER_SOFTWARE) == 0;
  return {period, waits ? period - period / 8 : period};
}

void Upload(WindowResources& r, const std::array<Pixel16, FramePixels>& frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(r.Frame, nullptr, &pixels, &pitch) != 0) return;
  const auto row = [&](std::size_t y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
  };
  if (r.Rows.empty()) {
    for (int y = 0; y < ScreenHeight; ++y)
      WidenToXrgb32(frame.data() + y * ScreenWidth, ScreenWidth, row(y));
  } else {
    WidenToXrgb32(frame.data(), FramePixels, r.Wide.data());
    const std::size_t width = static_cast<std::size_t>(ScreenWidth) * r.Across;
    for (std::size_t y = 0; y < r.Rows.size(); ++y) {
      const StretchedRow& s = r.Rows[y];
      std::uint32_t* out = row(y);
      if (y > 0 && s == r.Rows[y - 1]) {  // the row above once more
        std::memcpy(out, row(y - 1), width * sizeof(std::uint32_t));
        continue;
      }
      const std::uint32_t* line = r.Wide.data() + s.Upper * ScreenWidth;
      if (s.Weight != 0) {
        BlendRow(line, r.Wide.data() + s.Lower * ScreenWidth, s.Weight, ScreenWidth, r.Line.data());
        line = r.Line.data();
      }
      RepeatPixels(line, ScreenWidth, r.Across, out);
    }
  }
  SDL_UnlockTexture(r.Frame);
}

// The software renderer keeps the window's picture between presents, and
// the frame covers all of it but the black borders: those are cleared only
// when the window was uncovered or resized.
void Draw(WindowResources& r, bool damaged) {
  SDL_SetRenderDrawColor(r.Renderer, 0, 0, 0, 255);
  if (r.Sharp) {
    SDL_SetRenderTarget(r.Renderer, r.Sharp);
    SDL_RenderCopy(r.Renderer, r.Frame, nullptr, nullptr);
    SDL_SetRenderTarget(r.Renderer, nullptr);
    SDL_RenderClear(r.Renderer);
    SDL_RenderCopy(r.Renderer, r.Sharp, nullptr, nullptr);
  } else {
    if (damaged || r.Rows.empty()) SDL_RenderClear(r.Renderer);
    SDL_RenderCopy(r.Renderer, r.Frame, nullptr, nullptr);
  }
  SDL_RenderPresent(r.Renderer);
}

// Switching between the window and the full screen. SDL asks the window
// manager for the full screen; where none is there to take the request (a
// bare X server), the window itself is made as large as the screen first,
// which covers it just as well.
class CFullscreen {
 public:
  CFullscreen(const WindowSettings& settings, int windowedWidth, int windowedHeight)
      : On(settings.Fullscreen), WindowedWidth(windowedWidth), WindowedHeight(windowedHeight) {}

  void Toggle(SDL_Window* window) {
    const int found = SDL_GetWindowDisplayIndex(window);
    const int display = found < 0 ? 0 : found;
    if (On) {
      SDL_SetWindowFullscreen(window, 0);
      SDL_SetWindowSize(window, WindowedWidth, WindowedHeight);
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    } else {
      SDL_Rect screen{};
      if (SDL_GetDisplayBounds(display, &screen) == 0 && screen.w > 0 && screen.h > 0) {
        SDL_SetWindowPosition(window, screen.x, screen.y);
        SDL_SetWindowSize(window, screen.w, screen.h);
      }
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    On = !On;
  }

 private:
  bool On;
  int WindowedWidth;
  int WindowedHeight;
};

// Any key, and closing the window, leave a key pending; Alt+Enter switches
// to the full screen and back instead. Alt itself ends the show only when
// it is let go without a key in between. A window that was uncovered or
// resized is drawn again.
struct KeyboardState {
  bool AltAlone = false;  // Alt is down and no other key came since
};

void PumpEvents(std::atomic<int>& key, bool& damaged, KeyboardState& keys, int& toggles) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_KEYDOWN) {
      const SDL_Keycode sym = e.key.keysym.sym;
      const bool alt = sym == SDLK_LALT || sym == SDLK_RALT;
      const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
      if (alt) {
        if (e.key.repeat == 0) keys.AltAlone = true;
      } else if (enter && (e.key.keysym.mod & KMOD_ALT) != 0) {
        keys.AltAlone = false;
        if (e.key.repeat == 0) ++toggles;
      } else {
        key.store(1);
      }
    } else if (e.type == SDL_KEYUP) {
      const SDL_Keycode sym = e.key.keysym.sym;
      if ((sym == SDLK_LALT || sym == SDLK_RALT) && keys.AltAlone) key.store(1);
      keys.AltAlone = false;
    } else if (e.type == SDL_QUIT) {
      key.store(1);
    } else if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) key.store(1);
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        damaged = true;
      // Alt held while the window loses the keyboard (Alt+Tab to another
      // window) is not a key for the show.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keys.AltAlone = false;
    }
  }
}

// SDL falls back to drivers that show nothing when it finds no display;
// a window there would play the show where no one can see it or end it.
bool DriverShowsNothing() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void SayNoWindow(const char* why) {
  std::fprintf(stderr,
               "zolvi: cannot open a window (%s); to record the show instead, use --capture FILE\n",
               why);
}

}  // namespace

// The window's thread sleeps until there is something to show, and shows it
// at most once per refresh of the monitor: a new frame is uploaded and
// presented whole; frames that came in between are skipped for the latest.
// While nothing changes it wakes once per refresh only to look at the keys.
void CWindowBackend::State::Run() {
  using SteadyClock = std::chrono::steady_clock;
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
    WindowSettings settings = Settings;
    settings.Scale = ScaleThatFits(Settings);
    WindowResources r;
    const bool ok = OpenWindow(settings, r);
    if (!ok) SayNoWindow(SDL_GetError());
    {
      std::lock_guard g(Lock);
      Phase = ok ? WindowPhase::Ready : WindowPhase::Failed;
      Changed.notify_all();
    }
    const PresentPacing pacing = ok ? PacingFor(r) : PresentPacing{};
    std::array<Pixel16, FramePixels> local{};
    std::uint64_t shownSerial = 0;
    bool shown = false;
    bool damaged = false;
    SteadyClock::time_point nextPresent = SteadyClock::now();
    CFullscreen fullscreen(settings, 320 * settings.Scale, ShownHeight(settings) * settings.Scale);
    KeyboardState keys;
    while (ok) {
      int toggles = 0;
      PumpEvents(Key, damaged, keys, toggles);
      for (; toggles > 0; --toggles) fullscreen.Toggle(r.Window);
      bool fresh = false;
      {
        std::unique_lock g(Lock);
        if (StopRequested) break;
        if (ShowRequested && !shown) {
          SDL_ShowWindow(r.Window);
          shown = true;
          damaged = true;
        }
        const bool due = shown && (damaged || LatestSerial != shownSerial);
        const SteadyClock::time_point now = SteadyClock::now();
        if (!due || now < nextPresent) {
          // Until the present is due; with nothing to show, until a frame
          // comes or the keys are to be looked at again.
          const std::uint64_t seen = LatestSerial;
          Changed.wait_until(g, due ? nextPresent : now + pacing.Period, [&] {
            return StopRequested || (!due && (LatestSerial != seen || (ShowRequested && !shown)));
          });
          continue;
        }
        if (LatestSerial != shownSerial) {
          local = Latest;
          shownSerial = LatestSerial;
          fresh = true;
        }
      }
      if (fresh) Upload(r, local);
      const SteadyClock::time_point start = SteadyClock::now();
      Draw(r, damaged);
      damaged = false;
      nextPresent = start + pacing.Gap;
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_TLSCleanup();
}

CWindowBackend::CWindowBackend(const WindowSettings& settings) : S(std::make_unique<State>()) {
  S->Settings = settings;
}

CWindowBackend::~CWindowBackend() { CloseScreen(); }

Pixel16* CWindowBackend::OpenScreen() {
  // Opening the display is what tells whether there is one.
  if (!S->Thread.joinable()) S->Thread = std::thread([s = S.get()] { s->Run(); });
  std::unique_lock g(S->Lock);
  S->Changed.wait(g, [&] { return S->Phase != WindowPhase::Starting; });
  if (S->Phase == WindowPhase::Failed) {
    g.unlock();
    S->Thread.join();
    return nullptr;
  }
  S->Screen.fill(0);
  std::fputs("zolvi: press any key or close the window to end the show (Alt+Enter: fullscreen)\n",
             stderr);
  S->Clock.emplace(S->Settings.RefreshRate);
  S->ShowRequested = true;
  S->Changed.notify_all();
  return S->Screen.data();
}

void CWindowBackend::Present() {
  std::lock_guard g(S->Lock);
  S->Latest = S->Screen;
  ++S->LatestSerial;
  S->Changed.notify_all();
}

void CWindowBackend::WaitForRefresh() {
  if (S->Clock) S->Clock->WaitForNextRefresh();
}

std::uint64_t CWindowBackend::RefreshCount() { return S->Clock ? S->Clock->CurrentRefresh() : 0; }

int CWindowBackend::KeyPending() { return S->Key.load(); }

void CWindowBackend::CloseScreen() {
  if (!S->Thread.joinable()) return;
  {
    std::lock_guard g(S->Lock);
    S->StopRequested = true;
    S->Changed.notify_all();
  }
  // When the display goes away SDL ends the process from the window's own
  // thread, which then cannot wait for itself.
  if (S->Thread.get_id() == std::this_thread::get_id())
    S->Thread.detach();
  else
    S->Thread.join();
}
