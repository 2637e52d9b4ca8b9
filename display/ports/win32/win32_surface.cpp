// The only file that talks to Win32's window, drawing and sound calls.
#include "win32_surface.h"

#include <windows.h>
// After windows.h, whose types they take.
#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "display/core/palette.h"

namespace display::win32 {

struct Surface {
  HWND window = nullptr;
  std::deque<Event>* events = nullptr;  // where the window procedure puts what it sees
  // The frame as the window shows it: 32-bit pixels, one per colour number.
  std::vector<std::uint32_t> bits;
  int width = 0, height = 0;
  bool fullscreen = false;
  WINDOWPLACEMENT placement{};
  LONG_PTR style = 0;
  // The tone: its device (opened at the first tone) and its samples.
  HWAVEOUT wave = nullptr;
  bool wave_tried = false;
  WAVEHDR header{};
  std::vector<std::int16_t> samples;
  // The presses counted into double clicks: the last one's button, place
  // (window pixels), time and count.
  Event::Button last_button = Event::Button::left;
  POINT last_press{};
  DWORD last_press_time = 0;
  int presses = 0;
  int wheel_rest = 0;  // the part of a notch the wheel has turned (a fine wheel's steps)
};

namespace {

constexpr wchar_t window_class[] = L"fractal_screens_window";
constexpr int audio_rate = 44100;

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Where the frame goes in the client area: the largest whole factor that
// fits, centred (a window smaller than the frame shows its top left part).
struct Layout {
  int scale, left, top;
};

Layout layout_of(const Surface& s, const RECT& client) {
  const int w = client.right - client.left, h = client.bottom - client.top;
  Layout l{};
  // The 640 x 400 text screen takes the scale of the 640 x 480 one, in its middle.
  const int full_height = std::max(s.height, 480);
  l.scale = std::max(1, std::min(w / std::max(s.width, 1), h / full_height));
  l.left = std::max(0, (w - s.width * l.scale) / 2);
  l.top = std::max(0, (h - full_height * l.scale) / 2) + (full_height - s.height) / 2 * l.scale;
  return l;
}

// Rows first..last of the frame at the window's scale; with `whole`, black
// around it too.
void paint(Surface& s, HDC dc, int first, int last, bool whole) {
  RECT client;
  GetClientRect(s.window, &client);
  const Layout l = layout_of(s, client);
  if (whole) {
    // The black around the frame, in four bands.
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const int right = l.left + s.width * l.scale, bottom = l.top + s.height * l.scale;
    const RECT bands[] = {{0, 0, client.right, l.top},
                          {0, bottom, client.right, client.bottom},
                          {0, l.top, l.left, bottom},
                          {right, l.top, client.right, bottom}};
    for (const RECT& band : bands)
      if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, black);
  }
  if (s.bits.empty() || first > last) return;
  // The band of rows as a bitmap of its own, top-down: no question of which
  // end the source rectangle counts its rows from.
  const int rows = last - first + 1;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = s.width;
  info.bmiHeader.biHeight = -rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Nearest pixel: each colour number a square of scale x scale.
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, l.left, l.top + first * l.scale, s.width * l.scale, rows * l.scale, 0, 0, s.width, rows,
                s.bits.data() + static_cast<std::size_t>(first) * s.width, &info, DIB_RGB_COLORS, SRCCOPY);
}

void push(Surface& s, Event event) {
  if (s.events) s.events->push_back(event);
}

// A window pixel's column or row in the frame shown, from the frame's edge
// there and the scale (rounded down, outside it too).
int frame_pixel(int at, int edge, int scale) {
  const int from = at - edge;
  return from >= 0 ? from / scale : -((-from + scale - 1) / scale);
}

// A pointer event at the client area's pixel the message names.
Event pointer_event(const Surface& s, Event::Kind kind, LPARAM l_param) {
  RECT client;
  GetClientRect(s.window, &client);
  const Layout l = layout_of(s, client);
  Event e{kind};
  e.x = frame_pixel(GET_X_LPARAM(l_param), l.left, l.scale);
  e.y = frame_pixel(GET_Y_LPARAM(l_param), l.top, l.scale);
  return e;
}

// A press, counted as the system counts double clicks: the same button
// again within its time and its rectangle round the press before.
Event press_event(Surface& s, Event::Button button, LPARAM l_param) {
  const POINT at{GET_X_LPARAM(l_param), GET_Y_LPARAM(l_param)};
  const DWORD time = static_cast<DWORD>(GetMessageTime());
  const bool again = s.presses > 0 && button == s.last_button && time - s.last_press_time <= GetDoubleClickTime() &&
                     std::abs(at.x - s.last_press.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                     std::abs(at.y - s.last_press.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  s.presses = again ? s.presses + 1 : 1;
  s.last_button = button;
  s.last_press = at;
  s.last_press_time = time;
  Event e = pointer_event(s, Event::Kind::press, l_param);
  e.button = button;
  e.count = s.presses;
  return e;
}

Event release_event(const Surface& s, Event::Button button, LPARAM l_param) {
  Event e = pointer_event(s, Event::Kind::release, l_param);
  e.button = button;
  return e;
}

Event key_event(WPARAM w_param, LPARAM l_param) {
  Event e{Event::Kind::key};
  e.l_param = static_cast<long long>(l_param);
  e.virtual_key = static_cast<unsigned>(w_param);
  e.ctrl = held(VK_CONTROL);
  e.shift = held(VK_SHIFT);
  e.alt = ((l_param >> 29) & 1) != 0;  // the context code: Alt held
  e.num_lock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
  e.repeat = ((l_param >> 30) & 1) != 0;
  return e;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  auto* s = reinterpret_cast<Surface*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!s) return DefWindowProcW(window, message, w_param, l_param);
  switch (message) {
    case WM_CLOSE: push(*s, {Event::Kind::closed}); return 0;
    case WM_KEYDOWN: push(*s, key_event(w_param, l_param)); return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window as the system has it; F10 and the keys
      // with Alt are keys here, not the way into a menu.
      if (w_param == VK_F4 && ((l_param >> 29) & 1)) break;
      push(*s, key_event(w_param, l_param));
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR: {
      Event e{Event::Kind::text};
      // A character beyond the 16-bit range arrives in two halves; no
      // program takes one, so the halves are passed on as they are.
      e.character = static_cast<char32_t>(w_param);
      push(*s, e);
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((w_param & 0xFFF0) == SC_KEYMENU) return 0;  // Alt alone opens no menu
      break;
    case WM_LBUTTONDOWN:
      // A drag goes on outside the window, to its release.
      SetCapture(window);
      push(*s, press_event(*s, Event::Button::left, l_param));
      return 0;
    case WM_RBUTTONDOWN: push(*s, press_event(*s, Event::Button::right, l_param)); return 0;
    case WM_MBUTTONDOWN: push(*s, press_event(*s, Event::Button::middle, l_param)); return 0;
    case WM_MOUSEMOVE:
      if (w_param & MK_LBUTTON) push(*s, pointer_event(*s, Event::Kind::move, l_param));
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window) ReleaseCapture();
      push(*s, release_event(*s, Event::Button::left, l_param));
      return 0;
    case WM_RBUTTONUP: push(*s, release_event(*s, Event::Button::right, l_param)); return 0;
    case WM_MBUTTONUP: push(*s, release_event(*s, Event::Button::middle, l_param)); return 0;
    case WM_MOUSEWHEEL: {
      // WHEEL_DELTA a notch; a finer wheel's steps add up to one.
      const int delta = GET_WHEEL_DELTA_WPARAM(w_param);
      if ((delta > 0) != (s->wheel_rest > 0)) s->wheel_rest = 0;
      s->wheel_rest += delta;
      const int notches = s->wheel_rest / WHEEL_DELTA;
      s->wheel_rest -= notches * WHEEL_DELTA;
      if (notches != 0) {
        Event e{Event::Kind::wheel};
        e.count = notches;
        push(*s, e);
      }
      return 0;
    }
    case WM_GETMINMAXINFO: {
      // No smaller than the screen at scale 1.
      RECT r{0, 0, 640, 480};
      AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE, 0);
      auto* limits = reinterpret_cast<MINMAXINFO*>(l_param);
      limits->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // painted whole in WM_PAINT
    case WM_SIZE: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(window, &ps);
      paint(*s, dc, 0, s->height - 1, true);
      EndPaint(window, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(window, message, w_param, l_param);
}

bool register_class() {
  static const bool registered = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = window_procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    c.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    c.hbrBackground = nullptr;
    c.lpszClassName = window_class;
    return RegisterClassExW(&c) != 0;
  }();
  return registered;
}

std::string last_error() {
  wchar_t* text = nullptr;
  const DWORD error = GetLastError();
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  // Wine without an X display fails so, saying nothing.
  if (error == 0) return "no desktop to show it on";
  std::string reason = "error " + std::to_string(error);
  if (text) {
    std::wstring w = text;
    LocalFree(text);
    while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L'.')) w.pop_back();
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), narrow.data(), length, nullptr, nullptr);
    if (!narrow.empty()) reason = narrow;
  }
  return reason;
}

}  // namespace

void SurfaceDeleter::operator()(Surface* s) const {
  if (s->wave) {
    waveOutReset(s->wave);
    if (s->header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(s->wave, &s->header, sizeof s->header);
    waveOutClose(s->wave);
  }
  if (s->window) {
    SetWindowLongPtrW(s->window, GWLP_USERDATA, 0);
    DestroyWindow(s->window);
  }
  delete s;
}

SurfaceHandle open_surface(const std::string& title, int scale, bool fullscreen, int width, int height,
                           std::string& error) {
  // Pixels as the screen has them: a program the system takes for unaware
  // of the desktop's scaling would be stretched by it, blurred and by no
  // whole factor.
  SetProcessDPIAware();
  if (!register_class()) {
    error = "cannot open a window (" + last_error() + "); use --headless to run without one";
    return nullptr;
  }
  SurfaceHandle s(new Surface);
  s->width = width;
  s->height = height;
  s->bits.assign(static_cast<std::size_t>(width) * height, 0);
  // The frame of a window with this client area.
  constexpr DWORD style = WS_OVERLAPPEDWINDOW;
  const auto outer = [&](int factor) {
    RECT r{0, 0, width * factor, height * factor};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return r;
  };
  RECT desktop;
  const bool desktop_known = SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0) != 0;
  int fits = 8;
  if (desktop_known) {
    fits = 1;
    while (fits < 8) {
      const RECT r = outer(fits + 1);
      if (r.right - r.left > desktop.right - desktop.left || r.bottom - r.top > desktop.bottom - desktop.top) break;
      ++fits;
    }
  }
  if (scale == 0) {
    scale = std::min(fits, 2);
  } else if (scale > fits && !fullscreen) {
    std::cerr << title << ": --scale " << scale << " is too large for the desktop (" << desktop.right - desktop.left
              << " x " << desktop.bottom - desktop.top << "): using " << fits << '\n';
    scale = fits;
  }
  const RECT r = outer(scale);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = desktop_known ? static_cast<int>(desktop.left + std::max(0L, (desktop.right - desktop.left - w) / 2))
                              : CW_USEDEFAULT;
  const int y = desktop_known ? static_cast<int>(desktop.top + std::max(0L, (desktop.bottom - desktop.top - h) / 2))
                              : CW_USEDEFAULT;
  s->window = CreateWindowExW(0, window_class, wide(title).c_str(), style, x, y, w, h, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (!s->window) {
    error = "cannot open a window (" + last_error() + "); use --headless to run without one";
    return nullptr;
  }
  SetWindowLongPtrW(s->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s.get()));
  ShowWindow(s->window, SW_SHOWNORMAL);
  if (fullscreen) set_fullscreen(*s, true);
  UpdateWindow(s->window);
  SetForegroundWindow(s->window);
  return s;
}

void present_frame(Surface& s, const std::uint8_t* pixels, int width, int height, int first, int last) {
  const bool resized = width != s.width || height != s.height;
  if (resized) {
    s.width = width;
    s.height = height;
    s.bits.assign(static_cast<std::size_t>(width) * height, 0);
    first = 0;
    last = height - 1;
  }
  for (int row = first; row <= last; ++row) {
    const std::uint8_t* from = pixels + static_cast<std::size_t>(row) * width;
    std::uint32_t* to = s.bits.data() + static_cast<std::size_t>(row) * width;
    for (int x = 0; x < width; ++x) to[x] = palette_rgb[from[x] & 15];  // 0xRRGGBB is the DIB's order
  }
  const HDC dc = GetDC(s.window);
  if (!dc) return;
  paint(s, dc, first, last, resized);
  ReleaseDC(s.window, dc);
}

void take_events(Surface& s, std::deque<Event>& events) {
  s.events = &events;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // WM_CHAR follows its WM_KEYDOWN, made from it here.
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  s.events = nullptr;
}

void wait_events(Surface&, int timeout_ms) {
  MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::max(timeout_ms, 0)), QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
}

void sound_tone(Surface& s, int hz, int duration_ms) {
  if (!s.wave_tried) {
    s.wave_tried = true;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = audio_rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = audio_rate * 2;
    if (waveOutOpen(&s.wave, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) s.wave = nullptr;
  }
  if (!s.wave) return;
  stop_tone(s);
  // A square wave whose phase counts in 1/audio_rate cycles, so that the
  // pitch is hz on average where audio_rate / hz is no whole number.
  constexpr std::int16_t level = 6000;
  s.samples.resize(static_cast<std::size_t>(audio_rate) * duration_ms / 1000);
  int phase = 0;
  for (auto& sample : s.samples) {
    sample = phase < audio_rate / 2 ? level : -level;
    phase += hz;
    if (phase >= audio_rate) phase -= audio_rate;
  }
  s.header = {};
  s.header.lpData = reinterpret_cast<LPSTR>(s.samples.data());
  s.header.dwBufferLength = static_cast<DWORD>(s.samples.size() * sizeof s.samples[0]);
  if (waveOutPrepareHeader(s.wave, &s.header, sizeof s.header) == MMSYSERR_NOERROR)
    waveOutWrite(s.wave, &s.header, sizeof s.header);
}

void stop_tone(Surface& s) {
  if (!s.wave) return;
  waveOutReset(s.wave);
  if (s.header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(s.wave, &s.header, sizeof s.header);
  s.header = {};
}

void set_title(Surface& s, const std::string& title) { SetWindowTextW(s.window, wide(title).c_str()); }

bool set_clipboard(Surface& s, const std::string& text) {
  const std::wstring characters = wide(text);
  const std::size_t bytes = (characters.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  void* place = GlobalLock(memory);
  if (!place) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(place, characters.c_str(), bytes);
  GlobalUnlock(memory);
  if (!OpenClipboard(s.window)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  // Once the clipboard has taken the memory it is the clipboard's.
  const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!taken) GlobalFree(memory);
  return taken;
}

void set_fullscreen(Surface& s, bool on) {
  if (on == s.fullscreen) return;
  if (on) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(s.window, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    s.placement.length = sizeof s.placement;
    GetWindowPlacement(s.window, &s.placement);
    s.style = GetWindowLongPtrW(s.window, GWL_STYLE);
    SetWindowLongPtrW(s.window, GWL_STYLE, s.style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
    const RECT& m = monitor.rcMonitor;
    SetWindowPos(s.window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  } else {
    SetWindowLongPtrW(s.window, GWL_STYLE, s.style);
    SetWindowPlacement(s.window, &s.placement);
    SetWindowPos(s.window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  s.fullscreen = !s.fullscreen;
  InvalidateRect(s.window, nullptr, FALSE);
}

std::uint64_t now_ms() { return GetTickCount64(); }

}  // namespace display::win32
