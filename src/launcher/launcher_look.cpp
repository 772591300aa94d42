// The launcher dressed like the game: dark metal panels, pale green text, the
// rust-orange of the title for what is picked, and the game's sans face.
// Its dialogs open over the launcher, not wherever the pointer happens to be.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "launcher/launcher_ui.h"

namespace {

Fl_Window* g_launcher = nullptr;

// Wrapped text drawn as it is: messages may hold a profile's name, and normal
// labels take "@" and "&" as markup.
class PlainText : public Fl_Widget {
 public:
  PlainText(int x, int y, int w, int h, std::string text) : Fl_Widget(x, y, w, h), text_(std::move(text)) {}
  void draw() override {
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE + 1);
    fl_color(labelcolor());
    fl_draw(text_.c_str(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_WRAP | FL_ALIGN_INSIDE, nullptr, 0);
  }

 private:
  std::string text_;
};

}  // namespace

void ApplyLauncherLook() {
  Fl::scheme("gleam");
  Fl::set_font(FL_HELVETICA, " DejaVu Sans");
  Fl::set_font(FL_HELVETICA_BOLD, "BDejaVu Sans");
  Fl::background(42, 38, 36);                       // the menu buttons' dark metal
  Fl::background2(24, 22, 22);                      // inputs and lists, darker still
  Fl::foreground(214, 226, 200);                    // the buttons' pale green lettering
  Fl::set_color(FL_SELECTION_COLOR, 214, 112, 44);  // the title's rust orange
  Fl::set_color(FL_INACTIVE_COLOR, 120, 116, 110);
  FL_NORMAL_SIZE = 11;
}

void SetLauncherWindow(Fl_Window* launcher) { g_launcher = launcher; }

void CentreOnLauncher(Fl_Window& w) {
  if (g_launcher == nullptr || !g_launcher->shown() || !g_launcher->visible()) {
    CentreOnScreen(w);
    return;
  }
  const int x = g_launcher->x() + (g_launcher->w() - w.w()) / 2;
  const int y = g_launcher->y() + (g_launcher->h() - w.h()) / 2;
  // Kept on the screen when the launcher sits at an edge.
  w.position(std::clamp(x, 0, std::max(0, Fl::w() - w.w())), std::clamp(y, 0, std::max(0, Fl::h() - w.h())));
}

void ShowNotice(const std::string& caption, const std::string& text, bool warning) {
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE + 1);
  int tw = 300, th = 0;
  fl_measure(text.c_str(), tw, th, 0);
  tw = std::clamp(tw, 200, 300);
  th = std::max(th, 20);
  Fl_Double_Window window(tw + 64, th + 64, caption.c_str());
  Fl_Box mark(12, 12, 30, 30, warning ? "!" : "i");
  mark.box(FL_OVAL_BOX);
  mark.color(warning ? FL_SELECTION_COLOR : fl_rgb_color(70, 96, 80));
  mark.labelfont(FL_HELVETICA_BOLD);
  mark.labelsize(18);
  mark.labelcolor(FL_WHITE);
  PlainText message(52, 14, tw, th, text);
  message.labelcolor(FL_FOREGROUND_COLOR);
  Fl_Return_Button ok((tw + 64 - 90) / 2, th + 30, 90, 25, "Ok");
  ok.callback([](Fl_Widget* b, void*) { b->window()->hide(); });
  window.end();
  window.set_modal();
  CentreOnLauncher(window);
  window.show();
  ok.take_focus();
  while (window.shown()) Fl::wait();
}
