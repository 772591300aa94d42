// The launcher's windows on FLTK: TForm2 (profiles) and TForm3 (options).
// Every rule lives in the model; these only mirror it.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Tabs.H>
#include <FL/filename.H>
#include <FL/fl_draw.H>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "launcher/launcher_ui.h"
#include "launcher/profile_launcher.h"

namespace {

// The first label slot FLTK leaves to applications. It draws nothing useful until RunLauncher
// registers the two functions below for it.
constexpr Fl_Labeltype kPlainLabel = FL_FREE_LABELTYPE;

// Draws from the left edge and ignores the alignment. The baseline is worked out from the font:
// with h 22, a font height of 14 and a descent of 3 it lies at y + 18 - 3 = y + 15, which centres
// the line. The clip cuts a name too long for its box.
void DrawPlainLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align) {
  fl_font(label->font, label->size);
  fl_color(label->color);
  fl_push_clip(x, y, w, h);
  fl_draw(label->value, x, y + (h + fl_height()) / 2 - fl_descent());
  fl_pop_clip();
}

// Must set the same font as DrawPlainLabel, or the size reported to FLTK would not match what is
// drawn.
void MeasurePlainLabel(const Fl_Label* label, int& w, int& h) {
  fl_font(label->font, label->size);
  w = static_cast<int>(fl_width(label->value));
  h = fl_height();
}

// The rounded frame that groups the launcher's controls: a thin line of dim
// rust, like the rims of the game's panels.
class GroupFrame : public Fl_Widget {
 public:
  GroupFrame(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  // Each straight edge stops 8 pixels short of the corners, and four quarter circles, cut from 16
  // pixel squares, close the gaps. FLTK counts the angles anticlockwise from three o'clock, so 90
  // to 180 is the top left corner.
  void draw() override {
    const int r = 8, d = 2 * r;
    fl_color(fl_rgb_color(104, 62, 40));
    fl_line_style(FL_SOLID, 1);
    fl_xyline(x() + r, y(), x() + w() - r - 1);
    fl_xyline(x() + r, y() + h() - 1, x() + w() - r - 1);
    fl_yxline(x(), y() + r, y() + h() - r - 1);
    fl_yxline(x() + w() - 1, y() + r, y() + h() - r - 1);
    fl_arc(x(), y(), d, d, 90, 180);
    fl_arc(x() + w() - d, y(), d, d, 0, 90);
    fl_arc(x(), y() + h() - d, d, d, 180, 270);
    fl_arc(x() + w() - d, y() + h() - d, d, d, 270, 360);
    // The line style is shared by all drawing, so it is put back to the default for the widgets
    // drawn next.
    fl_line_style(0);
  }
};

// A framed group of radio buttons with its caption above the frame.
struct RadioGroup : Fl_Group {
  // The group's buttons are owned here. This vector is destroyed before the Fl_Group base, so each
  // button leaves the group before the base would delete its remaining children.
  std::vector<std::unique_ptr<Fl_Round_Button>> items;
  // The height follows the number of names: three give 8 + 24 * 3 = 80, with rows at y + 4, y + 28
  // and y + 52. FLTK keeps only the label pointers, so the names must outlive the group; string
  // literals do.
  RadioGroup(int x, int y, int w, const char* caption, std::initializer_list<const char*> names)
      : Fl_Group(x, y, w, 8 + 24 * static_cast<int>(names.size()), caption) {
    box(FL_ENGRAVED_FRAME);
    align(FL_ALIGN_TOP_LEFT);
    int row = y + 4;
    for (const char* n : names) {
      items.push_back(std::make_unique<Fl_Round_Button>(x + 8, row, w - 16, 22, n));
      items.back()->type(FL_RADIO_BUTTON);
      row += 24;
    }
    end();
  }
  // The position of the ticked button, or -1 when none is ticked.
  int index() const {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->value() != 0) return static_cast<int>(i);
    return -1;
  }
  // Sets each button itself, so exactly the one at i ends up ticked; an index outside the list
  // clears them all.
  void index(int i) {
    for (size_t k = 0; k < items.size(); ++k) items[k]->value(static_cast<int>(k) == i ? 1 : 0);
  }
};

// The tabs start at y 8 and are 217 high, so pages from 30 to 30 + 195 = 225 leave 22 pixels for
// the tab row and end level with the tabs.
constexpr int kPageTop = 30, kPageHeight = 195;

// The base constructor opens the page as the current group, so its members join it without being
// added by hand; end() then hands back to the tabs. Positions are relative to the window, not to
// the page.
struct GamePage : Fl_Group {
  RadioGroup difficulty{18, 52, 197, "Difficulty", {"Normal", "Hard", "Nightmare"}};
  Fl_Check_Button blood{18, 144, 180, 22, "Blood"};
  Fl_Check_Button record_replays{18, 166, 197, 22, "Record missions as replays"};
  GamePage() : Fl_Group(8, kPageTop, 217, kPageHeight, "Game") { end(); }
};

struct VideoPage : Fl_Group {
  Fl_Check_Button fullscreen{18, 38, 180, 22, "Full screen"};
  Fl_Check_Button exclusive{34, 58, 180, 22, "Switch display mode"};
  Fl_Check_Button vsync{18, 78, 180, 22, "Vertical sync"};
  Fl_Check_Button minimal_effects{18, 98, 180, 22, "Minimal effects"};
  Fl_Check_Button sharp_scaling{18, 118, 190, 22, "Sharp scaling (whole steps)"};
  RadioGroup depth{18, 160, 197, "Color depth", {"16 bit", "32 bit"}};
  VideoPage() : Fl_Group(8, kPageTop, 217, kPageHeight, "Video") {
    end();
    // Hidden at first, because Fl_Tabs shows one page at a time; Fill picks the page to show.
    hide();
  }
};

struct SoundPage : Fl_Group {
  Fl_Check_Button enable_sound{18, 38, 180, 22, "Enable sound"};
  Fl_Check_Button enable_music{18, 62, 180, 22, "Enable music"};
  Fl_Box no_device{18, 96, 197, 48, "No audio device found: the game will be silent."};
  SoundPage() : Fl_Group(8, kPageTop, 217, kPageHeight, "Sound") {
    end();
    no_device.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    no_device.labelfont(FL_HELVETICA_BOLD);
    no_device.labelcolor(fl_rgb_color(255, 170, 100));
    no_device.hide();
    hide();
  }
};

struct OptionsTabs : Fl_Tabs {
  GamePage game;
  VideoPage video;
  SoundPage sound;
  OptionsTabs() : Fl_Tabs(8, 8, 217, 217) { end(); }
};

// TForm3's window.
struct OptionsWindow : Fl_Double_Window {
  // Only a reference: the dialog must outlive this window. TForm2::OptionsClick holds it on the
  // stack for the whole call.
  TForm3& model;
  OptionsTabs tabs;
  Fl_Box bevel{8, 231, 217, 2};
  Fl_Return_Button ok{16, 240, 100, 25, "Ok"};
  Fl_Button cancel{120, 240, 100, 25, "Cancel"};
  bool accepted = false;

  OptionsWindow(TForm3& dialog, bool no_audio_device) : Fl_Double_Window(233, 280, "Options"), model(dialog) {
    end();
    if (no_audio_device) tabs.sound.no_device.show();
    set_modal();
    bevel.box(FL_THIN_DOWN_BOX);
    Fill();
    // The model hears of this box at once, since ticking it shows a warning. The other boxes are
    // only read in Accept.
    tabs.video.fullscreen.callback(
        [](Fl_Widget* w, void* self) {
          static_cast<OptionsWindow*>(self)->model.FullScreenClick(static_cast<Fl_Check_Button*>(w)->value() != 0);
        },
        this);
    ok.callback([](Fl_Widget*, void* self) { static_cast<OptionsWindow*>(self)->Accept(); }, this);
    // Hides without touching accepted, so it stays false and TForm2::OptionsClick writes nothing.
    cancel.callback([](Fl_Widget*, void* self) { static_cast<OptionsWindow*>(self)->hide(); }, this);
  }

  void Fill() {
    const OptionsControls& c = model.controls;
    Fl_Group* pages[] = {&tabs.game, &tabs.video, &tabs.sound};
    // A page number outside 0 to 2 falls back to the first page.
    tabs.value(pages[model.page >= 0 && model.page < 3 ? model.page : 0]);
    tabs.game.difficulty.index(c.difficulty);
    tabs.game.blood.value(c.blood);
    tabs.game.record_replays.value(c.record_replays);
    tabs.video.fullscreen.value(c.fullscreen);
    tabs.video.exclusive.value(c.exclusive);
    tabs.video.sharp_scaling.value(c.sharp_scaling);
    tabs.video.vsync.value(c.vsync);
    tabs.video.minimal_effects.value(c.minimal_effects);
    tabs.video.depth.index(c.depth_index);
    tabs.sound.enable_sound.value(c.enable_sound);
    tabs.sound.enable_music.value(c.enable_music);
  }

  // The reverse of Fill: a control added to one needs its line in the other, or the user's choice
  // is lost. The values go only to the model here; the settings file is written later by
  // TForm3::OkClick.
  void Accept() {
    OptionsControls& c = model.controls;
    c.difficulty = tabs.game.difficulty.index();
    c.blood = tabs.game.blood.value() != 0;
    c.record_replays = tabs.game.record_replays.value() != 0;
    c.fullscreen = tabs.video.fullscreen.value() != 0;
    c.exclusive = tabs.video.exclusive.value() != 0;
    c.sharp_scaling = tabs.video.sharp_scaling.value() != 0;
    c.vsync = tabs.video.vsync.value() != 0;
    c.minimal_effects = tabs.video.minimal_effects.value() != 0;
    c.depth_index = tabs.video.depth.index();
    c.enable_sound = tabs.sound.enable_sound.value() != 0;
    c.enable_music = tabs.sound.enable_music.value() != 0;
    accepted = true;
    hide();
  }
};

// TForm2's window, and the dialogs the model asks for.
class LauncherWindow final : public Fl_Double_Window, public LauncherDialogs {
 public:
  // The model gets this object as its dialogs while the widgets are still unbuilt. Its constructor
  // only stores the reference; the calls that reach the widgets wait for Open.
  LauncherWindow(const PathRoots& roots, bool (*audio_device_present)())
      : Fl_Double_Window(464, 287, kLauncherCaption),
        model_(roots, *this),
        audio_device_present_(audio_device_present) {
    end();
    profiles_label_.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    profiles_label_.labelsize(10);
    // Six narrow buttons: the longest caption must fit in 100 pixels.
    for (Fl_Button* b : {&start_, &create_, &delete_, &options_, &web_, &exit_}) b->labelsize(10);
    combo_.callback(
        [](Fl_Widget*, void* self) {
          auto* me = static_cast<LauncherWindow*>(self);
          me->model_.Select(me->combo_.value());
        },
        this);
    start_.shortcut(FL_Enter);
    start_.labelfont(FL_HELVETICA_BOLD);
    start_.callback([](Fl_Widget*, void* self) { static_cast<LauncherWindow*>(self)->Start(); }, this);
    create_.callback(RunAction<&TForm2::CreateProfileClick>, this);
    delete_.callback(RunAction<&TForm2::DeleteProfileClick>, this);
    options_.callback(RunAction<&TForm2::OptionsClick>, this);
    web_.callback(RunAction<&TForm2::WebSiteClick>, this);
    exit_.callback([](Fl_Widget*, void* self) { static_cast<LauncherWindow*>(self)->hide(); }, this);
    // Escape does not close the launcher; the close box and "Exit" do.
    callback([](Fl_Widget* w, void*) {
      // FLTK runs the same window callback for Escape and for the close box, so the event has to
      // tell them apart.
      if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
      w->hide();
    });
  }

  // FormCreate shows the window through ShowLauncher and may then ask for a new profile; the
  // second Refresh puts that profile in the drop-down.
  void Open() {
    model_.FormCreate();
    Refresh();
  }
  bool start_game() const { return start_game_; }

  // LauncherDialogs
  void ShowLauncher() override {
    Refresh();
    CentreOnScreen(*this);
    show();
  }
  void Message(const std::string& caption, const std::string& text) override { ShowNotice(caption, text, false); }
  void Warning(const std::string& caption, const std::string& text) override { ShowNotice(caption, text, true); }
  std::string AskNewProfileName() override { return ShowEnterNameDialog(); }
  bool ConfirmDeletion(const std::string& question) override { return ShowConfirmDeleteDialog(question); }
  // The stored answer is -1 before asking, 0 for no device and 1 for a device. Without a check
  // function a device is assumed, so the Sound page shows no notice. The loop keeps the call
  // modal, and the result is read while the window still exists.
  bool ShowOptions(TForm3& dialog) override {
    // Asked once, when first needed: opening the device takes a moment.
    if (audio_device_ < 0) audio_device_ = audio_device_present_ == nullptr || audio_device_present_() ? 1 : 0;
    OptionsWindow w(dialog, audio_device_ == 0);
    CentreOnLauncher(w);
    w.show();
    while (w.shown()) Fl::wait();
    return w.accepted;
  }
  void OpenWebSite(const std::string& url) override { fl_open_uri(url.c_str()); }

 private:
  void Start() {
    if (model_.StartClick()) {
      start_game_ = true;
      hide();  // for good: the game window takes over
    } else {
      // A refused start may have led to a new profile, so the list is shown afresh.
      Refresh();
    }
  }
  // A button that runs one of the model's actions and shows what it changed.
  template <void (TForm2::*Action)()>
  static void RunAction(Fl_Widget*, void* self) {
    // The action is a template argument, not a capture, so that each button gets a plain function
    // that fits FLTK's callback pointer.
    auto* me = static_cast<LauncherWindow*>(self);
    (me->model_.*Action)();
    me->Refresh();
  }

  // The drop-down shows copies of the names, so its labels stay valid while
  // the model changes the list under an open message box.
  void Refresh() {
    // The order matters: names first, then items that point into them, then the menu, which keeps
    // the items' address without copying. Both vectors may move their storage, so the menu is set
    // again on each call.
    labels_ = model_.profiles();
    // One item more than there are names: the last, with null text, ends the menu. Two profiles
    // make three items, and an empty list leaves just the end mark.
    items_.assign(labels_.size() + 1, Fl_Menu_Item{});
    for (size_t i = 0; i < labels_.size(); ++i) {
      items_[i].text = labels_[i].c_str();
      items_[i].labeltype_ = kPlainLabel;
    }
    combo_.menu(items_.data());
    // With -1 selected, the null item leaves the drop-down blank.
    const int sel = model_.selected();
    if (sel >= 0)
      combo_.value(sel);
    else
      combo_.value(static_cast<const Fl_Menu_Item*>(nullptr));
    combo_.redraw();
  }

  TForm2 model_;
  bool (*audio_device_present_)();
  int audio_device_ = -1;  // not asked yet
  bool start_game_ = false;
  // Backing store for the drop-down: items_ points into labels_, and combo_ points into items_.
  // Change them only through Refresh.
  std::vector<std::string> labels_;
  std::vector<Fl_Menu_Item> items_;

  // The picture fills the column down to the profile row.
  GroupFrame picture_frame_{4, 4, 337, 238};
  GroupFrame profile_frame_{4, 245, 337, 38};
  GroupFrame main_buttons_frame_{345, 8, 112, 156};
  GroupFrame other_buttons_frame_{345, 205, 112, 78};
  // Built while the window is still the current group, so it becomes a child. As a member it is
  // destroyed before the window's base, which would otherwise delete it too. It sits 4 pixels
  // inside picture_frame_ on each side.
  std::unique_ptr<Fl_Widget> picture_ = MakeTitlePicture(8, 8, 329, 230);
  Fl_Box profiles_label_{14, 252, 104, 22, "Available profiles"};
  Fl_Choice combo_{120, 252, 209, 22};
  Fl_Button start_{351, 16, 100, 25, "Start game"};
  Fl_Button create_{351, 67, 100, 25, "Create new profile"};
  Fl_Button delete_{351, 99, 100, 25, "Delete selected"};
  Fl_Button options_{351, 131, 100, 25, "Options"};
  Fl_Button web_{351, 213, 100, 25, "Web site"};
  Fl_Button exit_{351, 245, 100, 25, "Exit"};
};

}  // namespace

Fl_Labeltype PlainLabel() { return kPlainLabel; }

// On a screen 1920 wide, the 464 pixel launcher goes to x = (1920 - 464) / 2 = 728.
void CentreOnScreen(Fl_Window& w) { w.position((Fl::w() - w.w()) / 2, (Fl::h() - w.h()) / 2); }

bool RunLauncher(const PathRoots& roots, bool (*audio_device_present)()) {
  ApplyLauncherLook();
  // Registered before the launcher is built, as its drop-down uses this label type.
  Fl::set_labeltype(kPlainLabel, DrawPlainLabel, MeasurePlainLabel);
  bool start = false;
  {
    LauncherWindow launcher(roots, audio_device_present);
    SetLauncherWindow(&launcher);
    launcher.Open();
    // Returns once no window is shown, whether through Start, "Exit" or the close box;
    // start_game() tells which.
    Fl::run();
    start = launcher.start_game();
    // Cleared before the launcher is destroyed, so that CentreOnLauncher never follows a dangling
    // pointer.
    SetLauncherWindow(nullptr);
  }
  // Fl::run returns as soon as the last window is hidden, before the request
  // reaches the X server; without this the launcher stays mapped behind the game.
  Fl::flush();
  return start;
}
