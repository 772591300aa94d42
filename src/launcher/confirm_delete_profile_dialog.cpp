// TForm26: asks before a profile and all its progress are deleted.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <string>
#include <utility>

#include "launcher/launcher_ui.h"

namespace {

// Wrapped text without label markup: the question holds the profile's name.
class QuestionText : public Fl_Widget {
 public:
  // The caller's text is moved into a copy that the widget owns, so it stays valid for each
  // redraw.
  QuestionText(int x, int y, int w, int h, std::string text) : Fl_Widget(x, y, w, h), text_(std::move(text)) {}
  void draw() override {
    fl_font(FL_HELVETICA, 11);
    fl_color(FL_FOREGROUND_COLOR);
    // The last argument, 0, turns symbol drawing off, so an "@" in a profile name is drawn as a
    // character.
    fl_draw(text_.c_str(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_WRAP | FL_ALIGN_INSIDE, nullptr, 0);
  }

 private:
  std::string text_;
};

struct TForm26 {
  Fl_Double_Window window{307, 82, "Profile manager"};
  QuestionText label;
  Fl_Return_Button ok{58, 48, 100, 25, "Ok"};
  Fl_Button cancel{162, 48, 100, 25, "Cancel"};
  bool confirmed = false;

  explicit TForm26(const std::string& question) : label(13, 8, 288, 34, question) {
    // The window's constructor opens it as the current group, so the members declared after it
    // become its children. Ending the group here keeps later widgets out of it.
    window.end();
    window.set_modal();
    ok.callback([](Fl_Widget*, void* self) { static_cast<TForm26*>(self)->Close(true); }, this);
    cancel.callback([](Fl_Widget*, void* self) { static_cast<TForm26*>(self)->Close(false); }, this);
    window.callback([](Fl_Widget*, void* self) { static_cast<TForm26*>(self)->Close(false); }, this);
  }
  // "Ok" passes true; "Cancel" and the window's own callback pass false. Hiding the window ends
  // the wait loop in ShowConfirmDeleteDialog, which then reads the answer.
  void Close(bool ok_pressed) {
    confirmed = ok_pressed;
    window.hide();
  }
};

}  // namespace

bool ShowConfirmDeleteDialog(const std::string& question) {
  TForm26 form(question);
  CentreOnLauncher(form.window);
  form.window.show();
  form.ok.take_focus();
  while (form.window.shown()) Fl::wait();
  return form.confirmed;
}
