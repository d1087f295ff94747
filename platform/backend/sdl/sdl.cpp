// The SDL2 screen: a desktop window showing the screen scaled by a whole
// factor; the mouse is the stylus, the keyboard the handheld's keys, closing
// the window closes the main window.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/ui/internal.h"

namespace plat::ui {

namespace {

// Shows the screen in an SDL2 window and turns SDL events into RawInput records. Open builds the
// window, the renderer and a texture of the unscaled screen size; Present fills that texture from
// a surface and stretches it over the window. Pump and WaitEvents take events from SDL and pass
// them to Handle, which translates them and calls QueueInput. Present also keeps a pointer to its
// surface, which F12 and a window expose read again later, so the surface must stay alive after
// the call.
UINT KeyToVk(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return UINT('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return UINT('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F11) return UINT(VK_F1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
  }
  return 0;
}

class SdlBackend : public Backend {
 public:
  // Builds the parts in order of dependence: window, renderer, texture. A failure after SDL_Init
  // goes through Fail, which undoes what exists so far. The window is the screen size times the
  // scale: a 240 by 320 screen at scale 2 gives 480 by 640.
  bool Open(int scale) {
    scale_ = scale;
    // Closing the window is WM_CLOSE; SDL_QUIT then comes only from a signal.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    wakeEvent_ = SDL_RegisterEvents(1);
    int w = plat::screen::Width(), h = plat::screen::Height();
    std::string title = "ostrilan2";
    // The kernel's name for this process becomes the window title; it ends in a newline, which is
    // cut off below. Without /proc the default above stays.
    if (FILE* f = std::fopen("/proc/self/comm", "r")) {
      char buf[64] = {};
      if (std::fgets(buf, sizeof buf, f)) {
        title = buf;
        while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
      }
      std::fclose(f);
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale, h * scale, 0);
    if (!window_) return Fail();
    // Hardware drawing is tried first, then SDL's software renderer, so a machine without usable
    // acceleration still gets a window.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return Fail();
    // The texture has the unscaled size and 32-bit pixels, so Present can upload the surface's
    // rows as they are and leave the scaling to SDL_RenderCopy.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) return Fail();
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    return true;
  }
  const char* Name() const override { return "sdl"; }
  void Present(const Surface& s) override {
    // Borrowed, not copied: a later F12 or expose shows whatever the surface holds by then.
    last_ = &s;
    SDL_UpdateTexture(texture_, nullptr, s.bits, s.stride);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }
  void Pump() override {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) Handle(ev);
    bool wait = WaitCursorShown();
    // The cursor is set on a change alone, not on each pump.
    if (wait != waitShown_) {
      waitShown_ = wait;
      SDL_SetCursor(wait ? wait_ : arrow_);
    }
  }
  bool WaitEvents(DWORD ms) override {
    SDL_Event ev;
    // SDL takes a signed timeout, so a long finite wait is cut to 0x7FFFFFFF ms; without that it
    // would turn negative. INFINITE has its own call.
    int got = ms == INFINITE ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, int(ms > 0x7FFFFFFF ? 0x7FFFFFFF : ms));
    // At most one event is handled here; others that are waiting stay queued for Pump or the next
    // wait.
    if (got) Handle(ev);
    return true;
  }
  // Ends a blocked WaitEvents by pushing an event type that Handle has no case for, so it has no
  // other effect. SDL_PushEvent may be called from another thread.
  void Wake() override {
    SDL_Event ev{};
    ev.type = wakeEvent_;
    SDL_PushEvent(&ev);
  }
  bool Interactive() const override { return true; }
  void Raise() override {
    if (window_) SDL_RaiseWindow(window_);
  }

 private:
  // Destroys in the reverse order of creation, since a texture belongs to its renderer and the
  // renderer to its window. The cursors need no care here because Open makes them after its last
  // failure point. Returns false so that Open can return the call itself.
  bool Fail() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
    return false;
  }
  void Handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button != SDL_BUTTON_LEFT) break;
        Mouse(ev.type == SDL_MOUSEBUTTONDOWN ? RawInput::MouseDown : RawInput::MouseUp, ev.button.x, ev.button.y);
        break;
      case SDL_MOUSEMOTION:
        // Movement counts only while the left button is held, as a stylus gives no position when
        // it is off the screen.
        if (ev.motion.state & SDL_BUTTON_LMASK) Mouse(RawInput::MouseMove, ev.motion.x, ev.motion.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // F12 is kept for screenshots and is missing from KeyToVk, so its release is dropped below
        // as an unmapped key.
        if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F12) {
          // F12 saves what the screen shows.
          char name[64];
          std::snprintf(name, sizeof name, "screenshot-%d.png", ++shots_);
          if (last_) WriteSurfacePng(*last_, name);
          break;
        }
        UINT vk = KeyToVk(ev.key.keysym.sym);
        if (!vk) break;
        RawInput in{};
        in.kind = ev.type == SDL_KEYDOWN ? RawInput::KeyDown : RawInput::KeyUp;
        in.vk = vk;
        QueueInput(in);
        break;
      }
      case SDL_TEXTINPUT: {
        // Keys give the plain characters (TranslateMessage); other text comes whole.
        std::u16string t = plat::Utf8ToUtf16(ev.text.text);
        for (char16_t c : t) {
          // Printable ASCII is skipped because the key events already yield it; queueing it here
          // too would double each letter. An "é" passes as one Char with vk 0xE9, and a character
          // beyond 16 bits as two, one for each surrogate.
          if (c >= 0x20 && c < 0x7F) continue;
          RawInput in{};
          in.kind = RawInput::Char;
          in.vk = c;
          QueueInput(in);
        }
        break;
      }
      case SDL_QUIT: {
        RawInput in{};
        in.kind = RawInput::Close;
        QueueInput(in);
        break;
      }
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
          RawInput in{};
          in.kind = RawInput::Close;
          QueueInput(in);
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                   ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          RawInput in{};
          in.kind = RawInput::Activate;
          // For Activate, vk carries the new state: 1 for focus gained, 0 for lost.
          in.vk = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0;
          QueueInput(in);
        } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED && last_) {
          Present(*last_);
        }
        break;
    }
  }
  void Mouse(RawInput::Kind kind, int x, int y) {
    RawInput in{};
    in.kind = kind;
    // Window pixels go back to screen pixels by whole division: at scale 2, window x 300 and 301
    // both give 150.
    in.x = x / scale_;
    in.y = y / scale_;
    QueueInput(in);
  }

  int scale_ = 2;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* wait_ = nullptr;
  bool waitShown_ = false;
  Uint32 wakeEvent_ = 0;
  const Surface* last_ = nullptr;
  int shots_ = 0;
};

}  // namespace

// Keeps one backend for the life of the process. Once it is open, later calls return it and ignore
// their scale; a failed open is not remembered, so the next call tries again.
Backend* MakeSdlBackend(int scale) {
  static SdlBackend* b = nullptr;
  if (b) return b;
  auto* nb = new SdlBackend;
  if (!nb->Open(scale)) {
    delete nb;
    return nullptr;
  }
  b = nb;
  return b;
}

}  // namespace plat::ui
