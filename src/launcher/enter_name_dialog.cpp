// TForm25: asks for a new profile's name.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

#include "launcher/launcher_ui.h"
#include "progression/profile_files.h"

namespace {

struct TForm25 {
  Fl_Double_Window window{301, 85, "Profile manager"};
  Fl_Input edit{8, 24, 289, 22, "Enter new player name"};
  Fl_Return_Button ok{48, 56, 100, 25, "Ok"};
  Fl_Button cancel{152, 56, 100, 25, "Cancel"};
  // Why a name was refused; the window grows to show it.
  Fl_Box why{8, 86, 289, 20};

  TForm25() {
    window.end();
    window.set_modal();
    edit.align(FL_ALIGN_TOP_LEFT);
    why.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    why.labelcolor(fl_rgb_color(255, 170, 100));  // readable on the dark panel
    why.labelsize(12);
    why.hide();
    ok.callback([](Fl_Widget*, void* self) { static_cast<TForm25*>(self)->Ok(); }, this);
    cancel.callback([](Fl_Widget*, void* self) { static_cast<TForm25*>(self)->Cancel(); }, this);
    // Closing the window (or Escape) cancels: a name is only taken by "Ok".
    window.callback([](Fl_Widget*, void* self) { static_cast<TForm25*>(self)->Cancel(); }, this);
  }
  // An empty name closes like Cancel; a refused one says why and stays open for another try.
  void Ok() {
    const std::string name = edit.value();
    const std::string problem = name.empty() ? std::string() : ProfileNameProblem(name);
    if (problem.empty()) {
      window.hide();
      return;
    }
    why.copy_label(problem.c_str());
    if (!why.visible()) {
      window.size(window.w(), window.h() + 26);
      why.show();
    }
    edit.take_focus();
    edit.position(edit.size());  // the cursor at the end, nothing selected
  }
  void Cancel() {
    edit.value("");
    window.hide();
  }
};

}  // namespace

std::string ShowEnterNameDialog() {
  TForm25 form;
  CentreOnLauncher(form.window);
  form.window.show();
  form.edit.take_focus();
  while (form.window.shown()) Fl::wait();
  return form.edit.value();
}
