// The progress window and message boxes through Xlib, with text drawn by Xft. Liberation Sans
// stands in for Arial where Arial is not installed; it has the same metrics.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/Xft/Xft.h>
#include <dlfcn.h>
#include <poll.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/paint_throttle.h"
#include "platform/ui/window.h"

namespace mi {
namespace {

// Xlib and Xft are loaded when there is a display to show the window on, not with the
// program: a run without one (a console, --quiet, a service) neither maps them nor needs them
// installed. Each function is a pointer of the same name, which calls in this file find before
// the library's own declaration.
#define MI_X11_FUNCTIONS(F) \
  F(XAllocColor) \
  F(XChangeProperty) \
  F(XClearWindow) \
  F(XCloseDisplay) \
  F(XCreateGC) \
  F(XCreateSimpleWindow) \
  F(XDestroyWindow) \
  F(XDrawRectangle) \
  F(XFillRectangle) \
  F(XFreeGC) \
  F(XInternAtom) \
  F(XLookupKeysym) \
  F(XMapRaised) \
  F(XNextEvent) \
  F(XOpenDisplay) \
  F(XPending) \
  F(XResourceManagerString) \
  F(XSelectInput) \
  F(XSetForeground) \
  F(XSetInputFocus) \
  F(XSetTransientForHint) \
  F(XSetWMNormalHints) \
  F(XSetWMProtocols) \
  F(XStoreName) \
  F(XSync) \
  F(XrmDestroyDatabase) \
  F(XrmGetResource) \
  F(XrmGetStringDatabase) \
  F(XrmInitialize)
// The functions are split by library because each name is looked up in the handle of the library
// that holds it. A function called anywhere below has to be in one of the two lists.
#define MI_XFT_FUNCTIONS(F) \
  F(XftColorAllocValue) \
  F(XftDrawCreate) \
  F(XftDrawDestroy) \
  F(XftDrawSetClip) \
  F(XftDrawSetClipRectangles) \
  F(XftDrawStringUtf8) \
  F(XftFontClose) \
  F(XftFontOpen) \
  F(XftTextExtentsUtf8)
// The type comes from the library header inside decltype, which makes no reference for the linker
// to resolve. The pointers stay null until LoadXLibraries has run, so nothing may call them
// earlier.
#define MI_DECLARE(name) decltype(&::name) name = nullptr;
MI_X11_FUNCTIONS(MI_DECLARE)
MI_XFT_FUNCTIONS(MI_DECLARE)
#undef MI_DECLARE

// Whether both libraries and every function were found.
bool LoadXLibraries() {
  // Loading happens on the first call only, and later calls get the same answer, a failure
  // included. The libraries stay open, since the pointers lead into them.
  static const bool loaded = [] {
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    // Xft is not tried when Xlib is missing, so the one null test below covers both.
    void* xft = x11 ? ::dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (xft == nullptr) return false;
    bool found = true;
    // The pointer's own type is deduced from the argument and used for the cast. One missing
    // symbol makes the whole result false, even if later ones are found.
    auto find = [&found](void* library, const char* symbol, auto& function) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, symbol));
      found = found && function != nullptr;
    };
// The one name gives both the symbol to look up, as a string, and the pointer to fill.
#define MI_FIND_X11(name) find(x11, #name, name);
#define MI_FIND_XFT(name) find(xft, #name, name);
    MI_X11_FUNCTIONS(MI_FIND_X11)
    MI_XFT_FUNCTIONS(MI_FIND_XFT)
#undef MI_FIND_X11
#undef MI_FIND_XFT
    return found;
  }();
  return loaded;
}

constexpr char kTitle[] = "Velquin Module Installation";
constexpr char kMessageCaption[] = "Tesselar";
constexpr unsigned long kMenuBarGrey = 0xF0F0F0;  // the light grey of a menu bar

struct Rect {
  int x, y, width, height;
};

// The screen's dots per inch: the desktop's Xft.dpi setting, else the screen's size.
double ScreenDpi(Display* display, int screen) {
  // The string belongs to the display and must not be freed. It is null where the desktop has set
  // no resources.
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value;
    double dpi = 0;
    // The value lies in the database's memory, so it is turned into a number before the database
    // is destroyed.
    if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) dpi = std::atof(value.addr);
    if (db) XrmDestroyDatabase(db);
    // A missing, unreadable or implausible setting falls through to the physical size.
    if (dpi >= 50 && dpi <= 500) return dpi;
  }
  const int mm = DisplayWidthMM(display, screen);
  // There are 25.4 mm to the inch: 1920 pixels across 508 mm give 96. A screen that reports no
  // width counts as 96.
  const double dpi = mm > 0 ? DisplayWidth(display, screen) * 25.4 / mm : 96;
  return (dpi >= 50 && dpi <= 500) ? static_cast<int>(dpi + 0.5) : 96;
}

// False creates the atom where the server does not have it yet.
Atom AtomOf(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Waits up to `ms` for an event of `type` on `window`.
bool WaitFor(Display* display, Window window, int type, int ms) {
  XEvent event;
  // Time is counted as 10 ms a pass, so the limit is approximate: poll returns early when
  // something arrives.
  for (int waited = 0; waited <= ms; waited += 10) {
    // The queue must be emptied before polling, as events Xlib has already read no longer make the
    // connection readable. XPending also sends the requests still buffered. Events that do not
    // match are dropped.
    while (XPending(display)) {
      XNextEvent(display, &event);
      if (event.type == type && event.xany.window == window) return true;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    ::poll(&fd, 1, 10);
  }
  return false;
}

// Works on the caller's thread with no event loop of its own: events are read only while it waits
// for the window to appear, paints, or shows a message.
class X11Ui : public UserInterface {
 public:
  // Takes over the display, which the destructor closes. Open must have succeeded before anything
  // is painted.
  explicit X11Ui(Display* display) : display_(display), screen_(DefaultScreen(display)) {}
  // A frame still held back is painted first, so the last state is seen. Each resource is tested
  // because Open may have stopped halfway, and the display goes last because releasing the others
  // needs it.
  ~X11Ui() override {
    Frame pending;
    if (throttle_.TakePending(&pending)) Paint(pending);
    if (draw_) XftDrawDestroy(draw_);
    if (heading_font_) XftFontClose(display_, heading_font_);
    if (detail_font_) XftFontClose(display_, detail_font_);
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  // On false the object is only partly built and fit for nothing but destruction, which releases
  // what was made.
  bool Open() {
    // The resolution comes first, because the font sizes and Px depend on it.
    dpi_ = ScreenDpi(display_, screen_);
    heading_font_ = OpenFont(14.25);
    detail_font_ = OpenFont(9);
    if (!heading_font_ || !detail_font_) return false;
    XRenderColor black{0, 0, 0, 0xFFFF};
    if (!XftColorAllocValue(display_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_), &black, &text_)) {
      return false;
    }
    XColor grey{};
    // Multiplying by 257 spreads 8 bits over the 16 that X expects: 0xF0 becomes 0xF0F0, and 0xFF
    // would become 0xFFFF.
    grey.red = static_cast<unsigned short>(((kMenuBarGrey >> 16) & 0xFF) * 257);
    grey.green = static_cast<unsigned short>(((kMenuBarGrey >> 8) & 0xFF) * 257);
    grey.blue = static_cast<unsigned short>((kMenuBarGrey & 0xFF) * 257);
    // Where the colour cannot be allocated, the window is white.
    background_ = XAllocColor(display_, DefaultColormap(display_, screen_), &grey) ? grey.pixel : WhitePixel(display_, screen_);

    const int width = Px(4680), height = Px(1920);
    window_ = MakeWindow(width, height, kTitle);
    // No title bar or border, and not in the taskbar.
    const long motif[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
    const Atom motif_atom = AtomOf(display_, "_MOTIF_WM_HINTS");
    // Format 32 means an array of long to Xlib, even where long has 64 bits; an array of 32-bit
    // integers would be misread.
    XChangeProperty(display_, window_, motif_atom, motif_atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    // Set before the window is mapped, which is when a window manager reads the initial state.
    const Atom states[2] = {AtomOf(display_, "_NET_WM_STATE_SKIP_TASKBAR"), AtomOf(display_, "_NET_WM_STATE_SKIP_PAGER")};
    XChangeProperty(display_, window_, AtomOf(display_, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 2);
    draw_ = XftDrawCreate(display_, window_, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_));
    XMapRaised(display_, window_);
    // What is drawn on a window before it is mapped is lost. After about two seconds the run goes
    // on regardless.
    WaitFor(display_, window_, MapNotify, 2000);
    // Only stored here; the first Repaint draws it.
    heading_ = "Copying files";
    return true;
  }

  void SetHeading(const std::string& text) override { heading_ = text; }
  void SetDetail(const std::string& text) override { detail_ = text; }

  void Repaint() override {
    Frame frames[2];
    // The count says how many frames to paint now, in order. One still held back is fetched by
    // TakePending before a message or at the end.
    const int count = throttle_.Request({heading_, detail_}, PaintThrottle::Clock::now(), frames);
    for (int i = 0; i < count; ++i) Paint(frames[i]);
  }

  // Brings the progress window up to date first, since it stays in view beside the box, and
  // returns once the box is closed.
  void ShowMessage(const std::string& text) override {
    Frame pending;
    if (throttle_.TakePending(&pending)) Paint(pending);
    MessageBox(text);
  }

 private:
  using Frame = PaintThrottle::Frame;

  // To the nearest pixel, halves away from zero.
  int Px(int twips) const {
    // A twip is 1/1440 inch. At 96 dpi, 4680 twips are 312 pixels; at 120 dpi, 30 twips are 2.5
    // and become 3.
    const double px = twips * dpi_ / 1440.0;
    return static_cast<int>(px < 0 ? px - 0.5 : px + 0.5);
  }

  XftFont* OpenFont(double points) {
    // The size is given in pixels so that it follows dpi_, like the layout: at 96 dpi, 14.25
    // points are 19 pixels and 9 points are 12. The null ends the argument list.
    return XftFontOpen(display_, screen_, XFT_FAMILY, XftTypeString, "Arial", XFT_PIXEL_SIZE, XftTypeDouble,
                       points * dpi_ / 72.0, nullptr);
  }

  // A window centred across the screen; down from its middle to `top` where given and there
  // is room.
  Window MakeWindow(int width, int height, const char* title, int top = -1) {
    const int x = (DisplayWidth(display_, screen_) - width) / 2;
    int y = (DisplayHeight(display_, screen_) - height) / 2;
    // The default of -1 keeps the window centred, as does a `top` that would push its lower edge
    // off the screen.
    if (top >= 0 && top + height <= DisplayHeight(display_, screen_)) y = top;
    Window window = XCreateSimpleWindow(display_, RootWindow(display_, screen_), x, y, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, background_);
    XStoreName(display_, window, title);
    XChangeProperty(display_, window, AtomOf(display_, "_NET_WM_NAME"), AtomOf(display_, "UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
    // Centred, and of one size only.
    XSizeHints hints{};
    // Window managers often place windows themselves unless the position is marked as the user's.
    // Equal minimum and maximum sizes prevent resizing.
    hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = y;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display_, window, &hints);
    // Chosen before mapping, so that the MapNotify others wait for is not missed;
    // StructureNotifyMask is what delivers it.
    XSelectInput(display_, window, ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask);
    return window;
  }

  void DrawText(XftDraw* draw, XftFont* font, const Rect& box, const std::string& text) {
    XRectangle clip{0, 0, static_cast<unsigned short>(box.width), static_cast<unsigned short>(box.height)};
    // The clip rectangle is relative to the box's corner. Text that runs past the box is cut off.
    XftDrawSetClipRectangles(draw, box.x, box.y, &clip, 1);
    // Xft places text by its baseline, hence the ascent added to the top of the box.
    XftDrawStringUtf8(draw, &text_, font, box.x, box.y + font->ascent, reinterpret_cast<const FcChar8*>(text.data()),
                      static_cast<int>(text.size()));
    XftDrawSetClip(draw, nullptr);
  }

  // Draws both labels and waits until the X server has done it.
  void Paint(const Frame& frame) {
    while (XPending(display_)) {  // what the server reported meanwhile; this paint answers it
      XEvent event;
      XNextEvent(display_, &event);
    }
    // Without clearing, the new text would be drawn over the old.
    XClearWindow(display_, window_);
    DrawText(draw_, heading_font_, {Px(120), Px(240), Px(4335), Px(495)}, frame.heading);
    DrawText(draw_, detail_font_, {Px(120), Px(1320), Px(4455), Px(375)}, frame.detail);
    XSync(display_, False);
  }

  int TextWidth(XftFont* font, const std::string& text) {
    XGlyphInfo extents;
    XftTextExtentsUtf8(display_, font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()),
                       &extents);
    // The advance, not the inked width, so that spaces at the end count too.
    return extents.xOff;
  }

  // Breaks the text into lines no wider than `width`; a word longer than a line (a path) is
  // broken where it has to be.
  std::vector<std::string> Wrap(XftFont* font, const std::string& text, int width) {
    // Lines are filled greedily, and only spaces separate words. An empty text gives no lines.
    std::vector<std::string> lines;
    std::string line;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find(' ', pos);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(pos, end - pos);
      pos = end + 1;
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (TextWidth(font, candidate) <= width) {
        line = candidate;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      line.clear();
      while (TextWidth(font, word) > width) {
        // Finds the longest piece that fits, byte by byte, then steps back if the cut falls inside
        // a UTF-8 character: between the two bytes of an "é" it moves to before the "é".
        size_t fit = 1;
        while (fit < word.size() && TextWidth(font, word.substr(0, fit + 1)) <= width) ++fit;
        while (fit < word.size() && (static_cast<unsigned char>(word[fit]) & 0xC0) == 0x80) --fit;  // whole characters
        lines.push_back(word.substr(0, fit));
        word = word.substr(fit);
      }
      // What is left of a broken word starts the next line, which following words may still join.
      line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }

  // A modal box with the message and an OK button; closed by the button, Enter or Escape.
  // Where the parts of a message box go.
  struct MessageLayout {
    std::vector<std::string> lines;
    // All in pixels; the button is placed relative to the box's own corner.
    int margin, line_h, text_width, width, height;
    Rect button;
  };

  static bool Inside(const Rect& box, int x, int y) {
    // The right and lower edges are outside: a button at x 158, 75 wide, takes 158 to 232.
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
  }

  MessageLayout LayOutMessage(const std::string& text) {
    MessageLayout layout;
    layout.margin = Px(240);
    const int button_w = Px(1125), button_h = Px(345);
    layout.text_width = Px(5400);
    layout.lines = Wrap(detail_font_, text, layout.text_width);
    layout.line_h = detail_font_->ascent + detail_font_->descent + Px(30);
    layout.width = layout.text_width + 2 * layout.margin;
    // From the top: margin, text, margin, button, margin. With margins of 16, two lines of 16 and
    // a button of 23 the height is 103, and the button starts at 64.
    layout.height = layout.margin + static_cast<int>(layout.lines.size()) * layout.line_h + layout.margin + button_h +
                    layout.margin;
    layout.button = {(layout.width - button_w) / 2, layout.height - layout.margin - button_h, button_w, button_h};
    return layout;
  }

  // A dialog window, below the progress window, which keeps showing what was being done.
  Window MakeMessageWindow(const MessageLayout& layout, Atom close) {
    // The lower edge of the centred progress window plus a margin: on a screen 1080 high at 96
    // dpi, (1080 + 128) / 2 + 16 = 620.
    const int below = (DisplayHeight(display_, screen_) + Px(1920)) / 2 + layout.margin;
    Window box = MakeWindow(layout.width, layout.height, kMessageCaption, below);
    XSetTransientForHint(display_, box, window_);
    const Atom dialog = AtomOf(display_, "_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(display_, box, AtomOf(display_, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    // With this the window manager asks by a ClientMessage, instead of cutting the connection to
    // the display.
    XSetWMProtocols(display_, box, &close, 1);
    return box;
  }

  void PaintMessage(Window box, XftDraw* draw, GC gc, const MessageLayout& layout) {
    XClearWindow(display_, box);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      DrawText(draw, detail_font_,
               {layout.margin, layout.margin + static_cast<int>(i) * layout.line_h, layout.text_width, layout.line_h},
               layout.lines[i]);
    }
    const Rect& button = layout.button;
    XSetForeground(display_, gc, WhitePixel(display_, screen_));
    XFillRectangle(display_, box, gc, button.x, button.y, static_cast<unsigned>(button.width),
                   static_cast<unsigned>(button.height));
    XSetForeground(display_, gc, BlackPixel(display_, screen_));
    // XDrawRectangle covers one pixel more than the width and height it is given, so one less
    // keeps the outline on the filled area.
    XDrawRectangle(display_, box, gc, button.x, button.y, static_cast<unsigned>(button.width - 1),
                   static_cast<unsigned>(button.height - 1));
    const std::string ok = "OK";
    DrawText(draw, detail_font_,
             {button.x + (button.width - TextWidth(detail_font_, ok)) / 2,
              button.y + (button.height - detail_font_->ascent - detail_font_->descent) / 2, button.width, button.height},
             ok);
    XSync(display_, False);
  }

  // Handles the box's events until OK is clicked, Enter, Escape or space is pressed, or the
  // window manager closes it.
  void WaitForOk(Window box, Atom close, const std::function<void()>& paint, const Rect& button) {
    bool open = true, mapped = false, pressed = false;
    while (open) {
      XEvent event;
      XNextEvent(display_, &event);
      // Events for the progress window are dropped while the box is open, so it takes no input.
      if (event.xany.window != box) continue;
      switch (event.type) {
        case MapNotify:
          mapped = true;
          // Focus can be set only on a window that is viewable; earlier, the server would answer
          // with an error.
          XSetInputFocus(display_, box, RevertToParent, CurrentTime);
          paint();
          break;
        case Expose:
          // The count is how many more exposures follow, so a series is painted once, at its last.
          if (mapped && event.xexpose.count == 0) paint();
          break;
        case KeyPress: {
          const KeySym key = XLookupKeysym(&event.xkey, 0);
          if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space) open = false;
          break;
        }
        case ButtonPress:
          pressed = Inside(button, event.xbutton.x, event.xbutton.y);
          break;
        case ButtonRelease:
          // A click needs both press and release on the button; dragging off it before letting go
          // cancels.
          if (pressed && Inside(button, event.xbutton.x, event.xbutton.y)) open = false;
          pressed = false;
          break;
        case ClientMessage:
          if (static_cast<Atom>(event.xclient.data.l[0]) == close) open = false;
          break;
        default:
          break;
      }
    }
  }

  void MessageBox(const std::string& text) {
    const MessageLayout layout = LayOutMessage(text);
    Atom close = AtomOf(display_, "WM_DELETE_WINDOW");
    Window box = MakeMessageWindow(layout, close);
    XftDraw* draw = XftDrawCreate(display_, box, DefaultVisual(display_, screen_), DefaultColormap(display_, screen_));
    GC gc = XCreateGC(display_, box, 0, nullptr);
    XMapRaised(display_, box);
    // The lambda borrows the locals above, which outlive it because this call returns only when
    // the box is done.
    WaitForOk(box, close, [&] { PaintMessage(box, draw, gc, layout); }, layout.button);
    XFreeGC(display_, gc);
    XftDrawDestroy(draw);
    XDestroyWindow(display_, box);
    // Sends the requests now, so that the box vanishes even if the run does not touch the display
    // for a while.
    XSync(display_, False);
  }

  Display* display_;
  int screen_;
  double dpi_ = 96;
  Window window_ = 0;
  XftDraw* draw_ = nullptr;
  XftFont* heading_font_ = nullptr;
  XftFont* detail_font_ = nullptr;
  XftColor text_{};
  unsigned long background_ = 0;
  std::string heading_, detail_;
  PaintThrottle throttle_;
};

}  // namespace

std::unique_ptr<UserInterface> MakeWindowUi() {
  if (!LoadXLibraries()) return nullptr;
  // Null means the display named by the DISPLAY environment variable.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  // From here the object owns the display, so a failed Open closes it through the destructor.
  auto ui = std::make_unique<X11Ui>(display);
  if (!ui->Open()) return nullptr;
  return ui;
}

}  // namespace mi
