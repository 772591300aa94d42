/*
 * Starts the game, takes it down again and turns window events into game state. FormCreate builds
 * the parts in order and sets ready at the very end, which FormDestroy and ApplicationActivate
 * rely on. The key and mouse handlers first note the event if a replay is being recorded, then act
 * inside Guarded. Some only set flags for a later tick to read, while clicks on menus and panels
 * are passed on at once.
 */
#include "app/game_window.h"

#include "progression/profile_files.h"

#include <algorithm>
#include <exception>

#include "app/frame_loop.h"
#include "app/menu_online.h"
#include "app/replay.h"
#include "app/screenshot.h"
#include "editor/editor_screen.h"
#include "engine/scancodes.h"
#include "engine/screen_size.h"
#include "formats/file_aside.h"
#include "formats/file_io.h"
#include "frontend/profile_look.h"
#include "game/game.h"
#include "progression/unreadable_file.h"
#include "shell/profile_name.h"

namespace {

// Window events run inside the same guard as ticks and frames: an exception
// becomes a console error and the way back to the main menu, never the end.
template <typename Handler>
void Guarded(Game& g, Handler&& handle) {
  try {
    handle();
  } catch (const std::exception& e) {
    HandleException(g, e.what());
  }
}

// Returns false in every case, so a start-up step can show its message and fail in a single return
// statement.
bool Fatal(Game& g, const std::string& text) {
  g.platform.ShowMessageBox("Ferrodune", text, true);
  g.terminate = true;
  return false;
}

std::string ReadCurrentProfileRaw(Game& g) {
  // An override wins over the file. Without one, a missing entry gives an empty name, which
  // start-up refuses with its own message.
  if (!g.profile_override.empty()) return g.profile_override;
  IniFile ini(g.Path("data\\current_profile"));
  ini.Load();
  return ini.ReadString("player", "name", "");
}

// The name becomes part of file names: one the launcher would refuse is not taken.
std::string ReadCurrentProfile(Game& g, std::string& problem) {
  // Both a refused name and a missing one come back empty, and only the problem text tells them
  // apart. The caller therefore has to look at the problem first.
  std::string name = ReadCurrentProfileRaw(g);
  problem = name.empty() ? std::string() : ProfileNameProblem(name);
  return problem.empty() ? name : std::string();
}

}  // namespace

void SetCursorPosToCenter(Game& g) { g.platform.SetCursorPos(400, 300); }

namespace {

// Device, settings and image objects (start-up step 6).
bool CreateDeviceAndImages(Game& g) {
  std::string problem;
  g.state.profile_name = ReadCurrentProfile(g, problem);
  if (!problem.empty()) return Fatal(g, "Could not start game with this profile! " + problem);
  if (g.state.profile_name.empty()) return Fatal(g, "Could not start game with empty profile!");

  const std::string ini_path = g.Path(ProfileSettingsPath(g.state.profile_name));
  IniFile ini(ini_path);
  if (ini.Load()) {
    ReadProfileSettings(ini, g.settings);
    // The display settings go into the device before Initialize is called further down. A depth
    // other than 32 becomes 16, whatever the file says.
    g.device.windowed = !g.settings.fullscreen;
    g.device.vsync = g.settings.vsync;
    g.device.depth = g.settings.depth == 32 ? 32 : 16;
    g.settings.gfx_fx_effects = !g.settings.minimal_effects;
    g.state.chosen_difficulty = static_cast<Difficulty>(g.settings.difficulty);
    // Reached when the settings could not be loaded. If the probe answers Ok there is nothing to
    // set aside, and the defaults apply without a message.
    g.state.difficulty = g.state.chosen_difficulty;
  } else if (const FileReadStatus why = ProbeFileInTheWay(ini_path, kMaxIniFileBytes); why != FileReadStatus::Ok) {
    SetAsideUnreadableFile(g, ProfileSettingsPath(g.state.profile_name), why, "the defaults are used");
  }
  if (g.settings.fullscreen) SetCursorPosToCenter(g);
  g.platform.SetScaleFilter(g.settings.sharp_scaling ? ScaleFilter::Sharp : ScaleFilter::Smooth);
  g.platform.PlaceWindow(static_cast<WindowMode>(g.settings.window_mode));

  if (!g.device.Initialize()) return Fatal(g, "Device error: " + g.device.ErrorText());
  CreateImageSlots(g);
  LoadStartupImages(g);
  // Switched on last, once the device and the images that a frame draws from are there.
  g.timer.processing = true;
  g.timer.rendering = true;
  return true;
}

}  // namespace

bool FormCreate(Game& g) {
  g.log = std::make_unique<TLog>(g.log_path);
  // Without a log the game still runs; the player hears of it once.
  if (std::string failure; g.log->TakeFailureReport(failure)) g.platform.ShowMessageBox("Ferrodune", failure, false);
  RemoveStaleTemporaries(g.Path("data"));  // left by a run killed while writing
  InitConsole(g);
  if (!CreateDeviceAndImages(g)) return false;
  InitSound(g);
  if (!LoadFonts(g)) return false;
  LoadSystemImages(g);
  ReadKeyBindings(g.Path(kKeyBindingsPath), g.keys);
  ReadDisplayLook(g);
  ReadVolumes(g);
  WriteVolumes(g);
  InitMusic(g);
  // Tried once, at start-up: without a device every sound stays silent, and the player should know why.
  if (g.sound.opened && g.sound.output == nullptr) ConsolePrint(g, kNoAudioDeviceText);
  if (g.settings.enable_music) PlayMenuMusic(g);
  g.state.mouse_x = kScreenWidth / 2;
  g.state.mouse_y = kScreenHeight / 2;
  ComputeMenuButtons(g);
  LoadProgress(g);
  g.state.screen = GameScreen::MainMenu;
  g.select_map = std::make_unique<TFormSelectMap>();
  g.select_map->RefreshLists(g);
  // Set only when every step has succeeded. Until then focus changes are ignored, and FormDestroy
  // leaves the key bindings file alone.
  g.ready = true;
  return true;
}

void PowerDraw1Finalize(Game& g) {
  FreeFonts(g);
  FreeSystemImages(g);
  FreeMissionImages(g);
  FreeMinigame1Images(g);
}

void FormDestroy(Game& g) {
  ReplayFinish(g);
  FreeSound(g);
  // After a start that failed early the bindings may never have been read, and writing them would
  // replace the player's file with defaults.
  if (g.ready) WriteKeyBindings(g.Path(kKeyBindingsPath), g.keys);
  // Fonts and images are released while the device still exists; its own Finalize comes after
  // them.
  PowerDraw1Finalize(g);
  g.device.Finalize();
  g.mission.particles.reset();
  g.log.reset();
  g.select_map.reset();
  g.ready = false;
}

void FormKeyDown(Game& g, int scan, bool shift, bool ctrl) {
  if (g.replay.recording)
    ReplayNoteEvent(g, "down " + std::to_string(scan) + (shift ? " shift" : "") + (ctrl ? " ctrl" : ""));
  Guarded(g, [&] {
    // Asked before SetKey, which would make the answer true for a first press too. Holding F12
    // thus takes one screenshot, not a stream of them.
    const bool repeat = g.input.IsKeyHeldNow(scan);  // the window system repeats a held key
    g.input.SetKey(scan, true);
    if (scan == scan::kF12 && !repeat) TakeScreenshot(g);
    if (scan == scan::kLeftAlt || scan == scan::kRightAlt) return;  // never reaches a menu
    // Shift+Insert and Ctrl+V both paste. An empty clipboard is skipped, and the key still goes on
    // to ConsoleKeyDown afterwards.
    if ((shift && scan == scan::kInsert) || (ctrl && scan == 47 /* V */)) {
      const std::string text = g.platform.GetClipboardText();
      if (!text.empty()) ConsolePaste(g, text);
    }
    ConsoleKeyDown(g, scan);
  });
}

void FormKeyUp(Game& g, int scan) {
  if (g.replay.recording) ReplayNoteEvent(g, "up " + std::to_string(scan));
  Guarded(g, [&] {
    g.input.SetKey(scan, false);
    ConsoleKeyUp(g, scan);
  });
}

void FormKeyPress(Game& g, char c) {
  // Cast to unsigned first, because char may be signed: the byte 0xE9 is noted as 233 and not as
  // -23.
  if (g.replay.recording) ReplayNoteEvent(g, "char " + std::to_string(static_cast<uint8_t>(c)));
  Guarded(g, [&] {
    ConsoleKeyPress(g, c);
    if (g.state.screen == GameScreen::Editor && !g.console.open) EditorKeyPress(g, c);
    if (g.state.screen == GameScreen::VersusSetup) VersusSetupChar(g, c);
    // Typing ends the award phase after the same 200 ticks that a held mouse button has to wait in
    // the tick.
    if (g.results.open && g.results.award_phase && g.results.open_ticks > 200) g.results.award_phase = false;
  });
}

void FormMouseMove(Game& g, int x, int y) {
  if (g.replay.recording) ReplayNoteEvent(g, "move " + std::to_string(x) + " " + std::to_string(y));
  Guarded(g, [&] {
    GameState& s = g.state;
    if (s.paused) {
      // The pointer stands still while paused, but the pause must not leave it behind.
      s.paused_mouse_x = std::clamp(x, 0, kScreenWidth);
      s.paused_mouse_y = std::clamp(y, 0, kScreenHeight);
      return;
    }
    InputModeState& im = g.input_mode;
    if (!im.mouse_mode &&
        (s.mode != GameMode::NoMap || s.screen == GameScreen::Minigame1 || s.screen == GameScreen::Minigame2)) {
      // Counts move events, not distance: the 51st one made in keyboard mode switches to the
      // mouse. A small knock against the mouse therefore does not take the controls away from the
      // keys.
      if (++im.move_counter > 50) {
        im.mouse_mode = true;
        im.move_counter = 0;
      }
    }
    s.mouse_x = std::clamp(x, 0, kScreenWidth);
    s.mouse_y = std::clamp(y, 0, kScreenHeight);
  });
}

constexpr const char* kMouseButtonNames[] = {"left", "right", "middle"};

void FormMouseDown(Game& g, int button) {
  // The range check also protects the name table, which the button number indexes directly. Other
  // buttons are neither recorded nor given a flag.
  if (g.replay.recording && button >= 0 && button <= 2)
    ReplayNoteEvent(g, std::string("button ") + kMouseButtonNames[button] + " down");
  Guarded(g, [&] {
    GameState& s = g.state;
    if (button == 0) {
      // left_down lasts until the release and left_clicked until a tick clears it, so a press and
      // release between two ticks still counts as a click.
      s.left_down = true;
      s.left_clicked = true;
    } else if (button == 1) {
      s.right_down = true;
    } else if (button == 2) {
      s.middle_down = true;
    }
    if (g.console.open || s.paused) return;
    // The pause menu reads the flags on its tick; nothing under it may see the click.
    if (g.esc_menu.open) return;
    // In versus the pointer walks nobody: every pilot plays from its own seat.
    if (s.screen == GameScreen::Mission && !s.transition_active && s.mode != GameMode::Versus)
      MissionMouseDown(g, button);
    if (button != 0) return;
    if (s.screen == GameScreen::Credits) CreditsLinkClick(g);
    // During a fade the screen is about to change, so clicks on menus and panels are dropped; only
    // the credits link above still works.
    if (s.transition_active) return;
    if (s.screen == GameScreen::MainMenu && !g.results.open) {
      MainMenuClick(g);
      if (g.select_map && g.select_map->ShowScoreClick(g)) OfferMenuOnlineScores(g);
    }
    if (s.screen == GameScreen::Options || s.screen == GameScreen::Credits) BackButtonClick(g);
    // The online score gets the click first, and the results panel only sees what that did not
    // take.
    if (s.screen == GameScreen::MainMenu && g.results.open && !MenuOnlineScoreClick(g)) ResultsPanelClick(g);
    // In a mission the panel takes no clicks during the award phase, which the tick ends by itself
    // from the held button.
    if (s.screen == GameScreen::Mission && g.results.open && !g.results.award_phase) ResultsPanelClick(g);
  });
}

void FormMouseUp(Game& g, int button) {
  if (g.replay.recording && button >= 0 && button <= 2)
    ReplayNoteEvent(g, std::string("button ") + kMouseButtonNames[button] + " up");
  Guarded(g, [&] {
    if (button == 0) g.state.left_down = false;
    if (button == 1) g.state.right_down = false;
    if (button == 2) g.state.middle_down = false;
  });
}

void FormMouseWheel(Game& g, bool up) {
  if (g.replay.recording) ReplayNoteEvent(g, up ? "wheel up" : "wheel down");
  // Only a flag, not a count: several notches in one direction between two ticks act as one.
  Guarded(g, [&] { (up ? g.state.wheel_up : g.state.wheel_down) = true; });
}

void FormDblClick(Game& g) {
  if (g.replay.recording) ReplayNoteEvent(g, "dblclick");
  Guarded(g, [&] { g.state.double_click = true; });
}

void ApplicationActivate(Game& g, bool active) {
  if (!g.ready) return;
  if (g.replay.recording) ReplayNoteEvent(g, active ? "focus 1" : "focus 0");
  // The whole game freezes while another application is active.
  g.timer.processing = active;
  g.timer.rendering = active;
  g.active = active;
  // A key released while another application has the focus may send no event here, and would
  // otherwise seem held after the return.
  if (!active) g.input.ReleaseAll();
}

void GameWindowEvents::OnCloseRequest() { g_.platform.RequestQuit(); }

void PadAdded(Game& g, int32_t id, const std::string& name) {
  Guarded(g, [&] {
    // The window layer offers waiting pads again when a slot frees: only news is told.
    if (g.input.PadPlayer(id) != 0) return;
    // A positive answer is the player's number; otherwise the pad has to wait for a free slot.
    const int player = g.input.AttachPad(id);
    const std::string shown = name.empty() ? "Gamepad" : name;
    if (player > 0)
      ConsolePrint(g, shown + " plays for player " + std::to_string(player));
    else
      ConsolePrint(g, shown + " waits: every player has a pad");
  });
}

void PadRemoved(Game& g, int32_t id) {
  Guarded(g, [&] {
    // The number comes from the detaching itself, and a pad that was only waiting leaves without a
    // message.
    const int player = g.input.DetachPad(id);
    if (player > 0) ConsolePrint(g, "Player " + std::to_string(player) + "'s gamepad is gone");
  });
}

void GameWindowEvents::OnPadButton(int32_t id, int button, bool down) {
  // A replay names the player, whose pad the runner plugs in by that number.
  if (const int player = g_.input.PadPlayer(id); player > 0 && g_.replay.recording)
    ReplayNoteEvent(g_, "pad " + std::to_string(player) + " " + PadButtonName(button) + (down ? " down" : " up"));
  if (button >= 0 && button < kPadButtonCount) g_.input.SetPadButton(id, static_cast<PadButton>(button), down);
}

void GameWindowEvents::OnPadAxis(int32_t id, int axis, int value) {
  // Only axes 0 and 1 count, for the recording as well as for the game. A pad without a player is
  // left out of the recording, though its values still reach the input state.
  if (const int player = g_.input.PadPlayer(id); player > 0 && g_.replay.recording && (axis == 0 || axis == 1))
    ReplayNoteEvent(g_, "axis " + std::to_string(player) + " " + std::to_string(axis) + " " + std::to_string(value));
  if (axis == 0 || axis == 1) g_.input.SetPadAxis(id, static_cast<PadAxis>(axis), value);
}
