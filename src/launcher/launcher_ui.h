#pragma once
// The launcher's FLTK windows, thin over TForm2 and TForm3.
#include <FL/Enumerations.H>

#include <memory>
#include <string>

#include "shell/paths.h"

class Fl_Widget;

// Runs the launcher until the user starts the game (true: the profile is
// written and the launcher is hidden for good) or closes it (false).
// audio_device_present, when given, lets the Sound page say there is no output.
bool RunLauncher(const PathRoots& roots, bool (*audio_device_present)() = nullptr);

// The modal dialogs, each created for one use.
std::string ShowEnterNameDialog();                          // TForm25; empty when cancelled
bool ShowConfirmDeleteDialog(const std::string& question);  // TForm26; true on "Ok"

// The title picture, drawn at run time. Made inside the window's group; the
// owner destroys it before the window.
std::unique_ptr<Fl_Widget> MakeTitlePicture(int x, int y, int w, int h);

// Centres a window on the screen.
class Fl_Window;
void CentreOnScreen(Fl_Window& w);

// The game's look for every launcher window: scheme, palette and faces.
void ApplyLauncherLook();
// Dialogs open centred over the launcher window (on the screen before it shows).
void SetLauncherWindow(Fl_Window* launcher);
void CentreOnLauncher(Fl_Window& w);
// A message box in the launcher's look, centred on it, closed by Ok or Enter.
void ShowNotice(const std::string& caption, const std::string& text, bool warning);

// A label type that draws its text as it is: profile names may hold "@" or
// "&", which normal labels take as markup.
Fl_Labeltype PlainLabel();
