/*
 * Starts SDL's video and controller subsystems, owns the game window and turns SDL's event queue
 * into calls on a WindowEventSink. The window is created hidden, so CreateGameWindow must succeed
 * before PlaceWindow can size and show it. Mouse motion passes through the shared Presentation,
 * which the render backend fills in at present; a zero output size there means the placement is
 * out of date. Controllers are opened and closed as their events are pumped, and the destructor
 * releases what is still open.
 */
#include "engine/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>

#include "engine/scancodes.h"
#include "engine/screen_size.h"

SdlPlatform::SdlPlatform() {
  video_ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  // Without pads the game plays on; SDL reads the player's own mappings from
  // SDL_GAMECONTROLLERCONFIG (and _FILE) here. Pads present at start arrive as
  // added events with the first pump.
  pads_ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Teardown runs backwards: pads close before the controller subsystem quits, and the window goes
// before video does. The two ok flags keep each quit paired with an init that succeeded, since SDL
// counts references per subsystem.
SdlPlatform::~SdlPlatform() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  if (pads_ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (video_ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlPlatform::CreateGameWindow(const std::string& title, std::string& error) {
  if (!video_ok_) {
    error = SDL_GetError();
    return false;
  }
  // High DPI lets the drawable hold more pixels than the window has units, which is why ToPicture
  // keeps window size and output size apart.
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);  // the game draws its own pointer
  // A quarter of the picture each way: 200x150 for 800x600.
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
  return true;
}

void SdlPlatform::PlaceWindow(WindowMode mode) {
  if (window_ == nullptr) return;
  // Read before the mode changes, so a windowed placement centres on the display the window was
  // on. SDL answers a negative index on failure, which becomes display 0.
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  switch (mode) {
    case WindowMode::DesktopFullscreen: SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP); break;
    case WindowMode::ExclusiveFullscreen: {
      // The display mode nearest the picture: on a CRT or an old panel that is 800x600 itself.
      SDL_DisplayMode want{};
      // Format and refresh rate stay zero, which SDL takes as the desktop's own. It returns null
      // when all modes are too small, and the window's display mode is then left as it was.
      want.w = kScreenWidth;
      want.h = kScreenHeight;
      SDL_DisplayMode closest{};
      if (SDL_GetClosestDisplayMode(display, &want, &closest) != nullptr) SDL_SetWindowDisplayMode(window_, &closest);
      // Nonzero means the display refused the mode; borderless desktop fullscreen is the fallback.
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      break;
    }
    case WindowMode::Windowed:
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowResizable(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, kScreenWidth, kScreenHeight);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
      break;
  }
  // The zeros also make the surface backend's OutputChanged return true, so an unchanged picture
  // is sent again.
  presentation_.out_w = presentation_.out_h = 0;  // placed anew at the next present
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

void SdlPlatform::ToPicture(int wx, int wy, int& px, int& py) const {
  int win_w = kScreenWidth, win_h = kScreenHeight;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &win_w, &win_h);
  const Presentation& p = presentation_;
  if (p.out_w > 0 && p.out_h > 0) {
    WindowToPicture(p.viewport, p.out_w, p.out_h, win_w, win_h, wx, wy, px, py);
  } else {
    // Nothing presented since the window changed: where the next present will put it.
    WindowToPicture(FitPicture(win_w, win_h, p.filter), win_w, win_h, win_w, win_h, wx, wy, px, py);
  }
}

int SdlPlatform::RefreshRate() const {
  SDL_DisplayMode dm{};
  const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
  // SDL reports a rate of 0 when the display does not specify one; that and a failed query both
  // end in 60.
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &dm) == 0 && dm.refresh_rate > 0) return dm.refresh_rate;
  return 60;
}

namespace {

int MouseButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// Text arrives as UTF-8; the game's fonts hold Latin-1.
void DeliverText(const char* utf8, WindowEventSink& sink) {
  // Read as unsigned, or bytes from 0x80 up could turn negative and fail the lead-byte tests
  // below.
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    uint32_t cp = *p;
    int extra = 0;
    if (cp >= 0xF0) {
      cp &= 0x07;
      extra = 3;
    } else if (cp >= 0xE0) {
      cp &= 0x0F;
      extra = 2;
    } else if (cp >= 0xC0) {
      cp &= 0x1F;
      extra = 1;
    }
    ++p;
    // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, Latin-1 e
    // acute. A sequence cut short stops at the terminating zero, which is no continuation byte, so
    // the outer loop still sees the end.
    for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) cp = (cp << 6) | (*p & 0x3F);
    // Characters beyond Latin-1 are dropped, such as the euro sign at 8364, and so are control
    // codes; PumpEvents sends the few the game gets from key-down events.
    if (cp >= 32 && cp <= 255 && cp != 127) sink.OnKeyPress(static_cast<char>(cp));
  }
}

}  // namespace

void SdlPlatform::OpenPad(int device_index, WindowEventSink& sink) {
  SDL_GameController* pad = SDL_GameControllerOpen(device_index);
  if (pad == nullptr) return;
  // The device index shifts as pads come and go; the instance id stays with this connection and is
  // what later events carry.
  const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (pads_.count(id) != 0) {
    SDL_GameControllerClose(pad);  // opened twice: SDL counts, so give this one back
    return;
  }
  pads_[id] = pad;
  const char* name = SDL_GameControllerName(pad);
  sink.OnPadAdded(id, name != nullptr ? name : "");
}

// Remaining pads are all announced again, so a sink must accept OnPadAdded for an id it already
// knows.
void SdlPlatform::ClosePad(int32_t id, WindowEventSink& sink) {
  const auto it = pads_.find(id);
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->second);
  pads_.erase(it);
  sink.OnPadRemoved(id);
  // A pad that waited for a free player takes the slot now.
  for (const auto& [other, pad] : pads_) {
    const char* name = SDL_GameControllerName(pad);
    sink.OnPadAdded(other, name != nullptr ? name : "");
  }
}

void SdlPlatform::PumpEvents(WindowEventSink& sink) {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT: sink.OnCloseRequest(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) sink.OnActivate(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) sink.OnActivate(false);
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) sink.OnCloseRequest();
        // The old viewport no longer fits, so ToPicture works from the window size until the next
        // present.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) presentation_.out_w = presentation_.out_h = 0;
        break;
      case SDL_KEYDOWN: {
        const int scan = ScanFromUsb(e.key.keysym.scancode);
        const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        // Repeats of a held key come through here too. A key without a scan code can still deliver
        // its character below.
        if (scan != 0) sink.OnKeyDown(scan, shift, ctrl);
        // Control characters the text event does not carry.
        switch (e.key.keysym.sym) {
          case SDLK_BACKSPACE: sink.OnKeyPress('\b'); break;
          case SDLK_TAB: sink.OnKeyPress('\t'); break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER: sink.OnKeyPress('\r'); break;
          case SDLK_ESCAPE: sink.OnKeyPress('\x1b'); break;
          default: break;
        }
        break;
      }
      case SDL_KEYUP: {
        const int scan = ScanFromUsb(e.key.keysym.scancode);
        if (scan != 0) sink.OnKeyUp(scan);
        break;
      }
      case SDL_TEXTINPUT: DeliverText(e.text.text, sink); break;
      case SDL_MOUSEMOTION: {
        int px = 0, py = 0;
        ToPicture(e.motion.x, e.motion.y, px, py);
        sink.OnMouseMove(px, py);
        break;
      }
      case SDL_MOUSEBUTTONDOWN: {
        const int b = MouseButton(e.button.button);
        if (b >= 0) sink.OnMouseDown(b);
        // The second press of a pair delivers OnMouseDown first and then OnDoubleClick; a third
        // quick press has a count of 3 and is an ordinary one.
        if (b == 0 && e.button.clicks == 2) sink.OnDoubleClick();
        break;
      }
      case SDL_MOUSEBUTTONUP: {
        const int b = MouseButton(e.button.button);
        if (b >= 0) sink.OnMouseUp(b);
        break;
      }
      // For an added pad `which` is a device index, but for a removed one it is the instance id,
      // the key of pads_.
      case SDL_CONTROLLERDEVICEADDED: OpenPad(e.cdevice.which, sink); break;
      case SDL_CONTROLLERDEVICEREMOVED: ClosePad(e.cdevice.which, sink); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        sink.OnPadButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        // Only the left stick is passed on, as axis 0 or 1, with SDL's raw value from -32768 to
        // 32767 and no dead zone.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
          sink.OnPadAxis(e.caxis.which, e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1, e.caxis.value);
        break;
      case SDL_MOUSEWHEEL:
        // Only the direction counts: a y of 3 gives one call, and purely sideways scrolling gives
        // none.
        if (e.wheel.y != 0) sink.OnWheel(e.wheel.y > 0);
        break;
      default: break;
    }
  }
}

void SdlPlatform::ShowMessageBox(const std::string& title, const std::string& text, bool error) {
  // Logged first, so the text survives even if no box can be shown.
  SDL_Log("%s: %s", title.c_str(), text.c_str());
  SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                           window_);
}

std::string SdlPlatform::GetClipboardText() {
  if (SDL_HasClipboardText() != SDL_TRUE) return {};
  // SDL allocates this string for the caller, so it is copied and then freed with SDL_free. The
  // text stays UTF-8, unlike typed characters.
  char* t = SDL_GetClipboardText();
  std::string s = t != nullptr ? t : "";
  SDL_free(t);
  return s;
}

void SdlPlatform::OpenUrl(const std::string& url) { SDL_OpenURL(url.c_str()); }

// The 64-bit count does not wrap after about 49 days as a 32-bit one would.
uint64_t SdlPlatform::TickCountMs() { return SDL_GetTicks64(); }

void SdlPlatform::SetCursorPos(int x, int y) {
  if (window_ != nullptr) SDL_WarpMouseInWindow(window_, x, y);
}

std::string SdlPlatform::SystemReport() {
  std::string s = std::string("system ") + SDL_GetPlatform() + ", " + std::to_string(SDL_GetCPUCount()) +
                  " logical CPUs, " + std::to_string(SDL_GetSystemRAM()) + " MB RAM";
  if (window_ != nullptr) {
    const char* driver = SDL_GetCurrentVideoDriver();
    s += std::string(", video driver ") + (driver != nullptr ? driver : "none");
  }
  return s;
}
