#pragma once
// Scripted input: the --input lines of the headless runner and the tick lines of
// a replay the game recorded, read into events and delivered as the window would.
#include <cstdint>
#include <istream>
#include <map>
#include <string>

struct Game;

struct ScriptEvent {
  enum Kind {
    KeyDown,
    KeyUp,
    Char,
    Move,
    ButtonDown,
    ButtonUp,
    PadButtonDown,
    PadButtonUp,
    PadStick,
    // What a recorded replay adds: a key as the window sent it (its typed
    // character comes as its own event), the other window events, and the
    // frames and clock of the recording.
    KeyDownAsSent,
    Wheel,
    DoubleClick,
    Focus,
    PadAxis,
    Frame,
    Clock
  } kind;
  int a = 0, b = 0, d = 0;
  char c = 0;
  int64_t ms = 0;
};

// Events by the tick they come before.
using Script = std::multimap<int64_t, ScriptEvent>;

// Reads script lines; `recorded`: the tick lines of a replay the game wrote.
// False, with the line named on stderr, on a line it cannot read.
bool LoadScriptText(std::istream& in, const std::string& path, Script& out, bool recorded);
bool LoadScript(const std::string& path, Script& out);

// Hands one event to the game the way the window's event handlers do.
void Deliver(Game& g, const ScriptEvent& e);
