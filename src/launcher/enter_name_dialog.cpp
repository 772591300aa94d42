// TForm25: asks for a new profile's name.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

#include "launcher/launcher_ui.h"

namespace {

struct TForm25 {
  Fl_Double_Window window{301, 85, "Profile manager"};
  Fl_Input edit{8, 24, 289, 22, "Enter new player name"};
  Fl_Return_Button ok{48, 56, 100, 25, "Ok"};
  Fl_Button cancel{152, 56, 100, 25, "Cancel"};

  TForm25() {
    window.end();
    window.set_modal();
    edit.align(FL_ALIGN_TOP_LEFT);
    ok.callback([](Fl_Widget*, void* self) { static_cast<TForm25*>(self)->window.hide(); }, this);
    cancel.callback([](Fl_Widget*, void* self) { static_cast<TForm25*>(self)->Cancel(); }, this);
    // Closing the window (or Escape) cancels: a name is only taken by "Ok".
    window.callback([](Fl_Widget*, void* self) { static_cast<TForm25*>(self)->Cancel(); }, this);
  }
  void Cancel() {
    edit.value("");
    window.hide();
  }
};

}  // namespace

std::string ShowEnterNameDialog() {
  TForm25 form;
  CentreOnScreen(form.window);
  form.window.show();
  form.edit.take_focus();
  while (form.window.shown()) Fl::wait();
  return form.edit.value();
}
