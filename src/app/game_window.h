#pragma once
// The game window: start-up, shut-down and the window's events.
#include <cstdint>
#include <string>

#include "engine/window_events.h"

struct Game;

// The start-up sequence. False when a fatal failure (message already shown)
// means the program must end.
bool FormCreate(Game& g);
// The shut-down sequence.
void FormDestroy(Game& g);
void PowerDraw1Finalize(Game& g);
void SetCursorPosToCenter(Game& g);

// Window events as the game handles them.
void FormKeyDown(Game& g, int scan, bool shift, bool ctrl);
void FormKeyUp(Game& g, int scan);
void FormKeyPress(Game& g, char c);
void FormMouseMove(Game& g, int x, int y);
void FormMouseDown(Game& g, int button);
void FormMouseUp(Game& g, int button);
void FormMouseWheel(Game& g, bool up);
void FormDblClick(Game& g);
void ApplicationActivate(Game& g, bool active);
void PadAdded(Game& g, int32_t id, const std::string& name);
void PadRemoved(Game& g, int32_t id);

// Forwards window events to the handlers above.
class GameWindowEvents final : public WindowEventSink {
 public:
  explicit GameWindowEvents(Game& g) : g_(g) {}
  void OnKeyDown(int scan, bool shift, bool ctrl) override { FormKeyDown(g_, scan, shift, ctrl); }
  void OnKeyUp(int scan) override { FormKeyUp(g_, scan); }
  void OnKeyPress(char c) override { FormKeyPress(g_, c); }
  void OnMouseMove(int x, int y) override { FormMouseMove(g_, x, y); }
  void OnMouseDown(int button) override { FormMouseDown(g_, button); }
  void OnMouseUp(int button) override { FormMouseUp(g_, button); }
  void OnWheel(bool up) override { FormMouseWheel(g_, up); }
  void OnDoubleClick() override { FormDblClick(g_); }
  void OnActivate(bool active) override { ApplicationActivate(g_, active); }
  void OnCloseRequest() override;
  void OnPadAdded(int32_t id, const std::string& name) override { PadAdded(g_, id, name); }
  void OnPadRemoved(int32_t id) override { PadRemoved(g_, id); }
  void OnPadButton(int32_t id, int button, bool down) override;
  void OnPadAxis(int32_t id, int axis, int value) override;

 private:
  Game& g_;
};
