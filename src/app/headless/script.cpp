/*
 * Turns lines of text into input events keyed by tick and hands them to the game as the window
 * would. One line may store several events, some of them on later ticks. Loading from a path uses
 * the same parser but refuses what only a recording may contain. Delivery passes one event at a
 * time to the form or pad handlers; the caller picks the events of a tick and acts on frame and
 * clock events itself.
 */
#include "app/headless/script.h"

#include <fstream>
#include <sstream>

#include "app/game_window.h"
#include "engine/scancodes.h"
#include "game/game.h"

namespace {

// An unknown name gives -1, which the button verb refuses. The click verb stores 0, the left
// button, directly.
int Button(const std::string& s) { return s == "left" ? 0 : s == "right" ? 1 : s == "middle" ? 2 : -1; }

}  // namespace

// `recorded`: the tick lines of a replay the game wrote.
bool LoadScriptText(std::istream& in, const std::string& path, Script& out, bool recorded) {
  // Events are added to out as the lines are read, so after a false return it still holds those
  // from before the bad line.
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (const size_t hash = line.find('#'); hash != std::string::npos && line.rfind("text", 0) == std::string::npos)
      line = line.substr(0, hash);
    std::istringstream ls(line);
    int64_t tick = 0;
    std::string verb;
    // A line that does not start with a number and a verb is passed over without an error; this
    // covers blank lines and those left empty by the comment cut.
    if (!(ls >> tick >> verb)) continue;
    // Returns false so that one statement can both report the line and end the load.
    auto bad = [&] {
      std::fprintf(stderr, "%s:%d: cannot read this line\n", path.c_str(), line_no);
      return false;
    };
    if (tick < 0) return bad();
    if (verb == "down" && recorded) {
      // <tick> down <scan> [shift] [ctrl]
      int sc = 0;
      if (!(ls >> sc) || sc <= 0 || sc > 255) return bad();
      // Here b carries shift and d carries ctrl, each 0 until its word is seen; Deliver reads them
      // back the same way.
      ScriptEvent e{ScriptEvent::KeyDownAsSent, sc};
      for (std::string mod; ls >> mod;) {
        if (mod != "shift" && mod != "ctrl") return bad();
        (mod == "shift" ? e.b : e.d) = 1;
      }
      out.insert({tick, e});
    } else if (verb == "down" || verb == "up" || verb == "press") {
      int sc = 0;
      if (!(ls >> sc) || sc <= 0 || sc > 255) return bad();
      if (verb == "up") {
        out.insert({tick, {ScriptEvent::KeyUp, sc}});
      } else {
        out.insert({tick, {ScriptEvent::KeyDown, sc}});
        // The release comes one tick later: 5 press 30 stores key 30 down on tick 5 and up on tick
        // 6.
        if (verb == "press") out.insert({tick + 1, {ScriptEvent::KeyUp, sc}});
      }
    } else if (verb == "text") {
      std::string rest;
      std::getline(ls, rest);
      // Only the one space after the verb is dropped; further spaces are typed. The characters
      // then go out one per tick, so 10 text ab sends a on tick 10 and b on tick 11.
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      for (size_t i = 0; i < rest.size(); ++i) {
        ScriptEvent e{ScriptEvent::Char};
        e.c = rest[i];
        out.insert({tick + static_cast<int64_t>(i), e});
      }
    } else if (verb == "move" || verb == "click") {
      int x = 0, y = 0;
      if (!(ls >> x >> y)) return bad();
      // A button event carries no position, so the move has to reach the game first for a click to
      // land at x, y. Events of one tick must therefore come out in the order they were put in.
      out.insert({tick, {ScriptEvent::Move, x, y}});
      if (verb == "click") {
        out.insert({tick, {ScriptEvent::ButtonDown, 0}});
        out.insert({tick + 1, {ScriptEvent::ButtonUp, 0}});
      }
    } else if (verb == "pad") {
      // <tick> pad <player> <button> down|up|press: player's pad (plugged in by its first event).
      int player = 0;
      std::string name, dir;
      if (!(ls >> player >> name >> dir) || player < 1 || player > kMaxPads) return bad();
      const int button = PadButtonFromName(name);
      if (button < 0 || (dir != "down" && dir != "up" && dir != "press")) return bad();
      // After the check above, a dir other than up is down or press, and both start with a button
      // down; press adds its release on the next tick.
      out.insert({tick, {dir == "up" ? ScriptEvent::PadButtonUp : ScriptEvent::PadButtonDown, player, button}});
      if (dir == "press") out.insert({tick + 1, {ScriptEvent::PadButtonUp, player, button}});
    } else if (verb == "stick") {
      // <tick> stick <player> <x> <y>: the left stick, -32768..32767 each way.
      int player = 0, x = 0, y = 0;
      if (!(ls >> player >> x >> y) || player < 1 || player > kMaxPads || x < -32768 || x > 32767 || y < -32768 ||
          y > 32767)
        return bad();
      out.insert({tick, {ScriptEvent::PadStick, player, x, y}});
    } else if (verb == "char") {
      int code = 0;
      // Gives a character by its number, for those a text line cannot hold, such as 10, which
      // would end the line.
      if (!(ls >> code) || code < 1 || code > 255) return bad();
      ScriptEvent e{ScriptEvent::Char};
      e.c = static_cast<char>(code);
      out.insert({tick, e});
    } else if (verb == "wheel") {
      std::string dir;
      if (!(ls >> dir) || (dir != "up" && dir != "down")) return bad();
      out.insert({tick, {ScriptEvent::Wheel, dir == "up" ? 1 : 0}});
    } else if (verb == "dblclick") {
      out.insert({tick, {ScriptEvent::DoubleClick}});
    } else if (verb == "focus") {
      int on = 0;
      if (!(ls >> on) || (on != 0 && on != 1)) return bad();
      out.insert({tick, {ScriptEvent::Focus, on}});
    } else if (verb == "axis") {
      // <tick> axis <player> <0 across|1 down> <value>
      int player = 0, axis = 0, value = 0;
      if (!(ls >> player >> axis >> value) || player < 1 || player > kMaxPads || (axis != 0 && axis != 1) ||
          value < -32768 || value > 32767)
        return bad();
      out.insert({tick, {ScriptEvent::PadAxis, player, axis, value}});
    } else if (verb == "frame" && recorded) {
      // Without recorded, frame and clock match no branch and are refused by the last else.
      out.insert({tick, {ScriptEvent::Frame}});
    } else if (verb == "clock" && recorded) {
      ScriptEvent e{ScriptEvent::Clock};
      // A negative time is refused here because playback casts the clock to an unsigned number,
      // where it would become huge.
      if (!(ls >> e.ms) || e.ms < 0) return bad();
      out.insert({tick, e});
    } else if (verb == "button") {
      std::string which, dir;
      if (!(ls >> which >> dir) || Button(which) < 0 || (dir != "down" && dir != "up")) return bad();
      out.insert({tick, {dir == "down" ? ScriptEvent::ButtonDown : ScriptEvent::ButtonUp, Button(which)}});
    } else {
      // An unknown verb ends the load, so a misspelt one cannot quietly drop out of a script.
      return bad();
    }
  }
  return true;
}

bool LoadScript(const std::string& path, Script& out) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read input script %s\n", path.c_str());
    return false;
  }
  return LoadScriptText(in, path, out, false);
}

void Deliver(Game& g, const ScriptEvent& e) {
  // The kinds whose a is a pad's player number. In other kinds a is a key, a button, a position or
  // a flag, so a new pad kind has to be added here for its pad to be plugged in.
  const bool pad_event = e.kind == ScriptEvent::PadButtonDown || e.kind == ScriptEvent::PadButtonUp ||
                         e.kind == ScriptEvent::PadStick || e.kind == ScriptEvent::PadAxis;
  // A scripted pad's id is its player's number; it plugs in with its first event.
  if (pad_event && !g.input.PadConnected(e.a)) PadAdded(g, e.a, "Scripted pad");
  GameWindowEvents events(g);
  switch (e.kind) {
    case ScriptEvent::KeyDown:
      // This kind carries no shift or ctrl, so both are passed as not held.
      FormKeyDown(g, e.a, false, false);
      // The window also types the control characters of these keys.
      if (e.a == scan::kEnter) FormKeyPress(g, '\r');
      if (e.a == scan::kBackspace) FormKeyPress(g, '\b');
      if (e.a == scan::kTab) FormKeyPress(g, '\t');
      if (e.a == scan::kEscape) FormKeyPress(g, '\x1b');
      break;
    case ScriptEvent::KeyUp: FormKeyUp(g, e.a); break;
    case ScriptEvent::Char: FormKeyPress(g, e.c); break;
    case ScriptEvent::Move: FormMouseMove(g, e.a, e.b); break;
    case ScriptEvent::ButtonDown: FormMouseDown(g, e.a); break;
    case ScriptEvent::ButtonUp: FormMouseUp(g, e.a); break;
    case ScriptEvent::PadButtonDown: events.OnPadButton(e.a, e.b, true); break;
    case ScriptEvent::PadButtonUp: events.OnPadButton(e.a, e.b, false); break;
    case ScriptEvent::PadStick:
      // One stick event becomes two axis calls: 1000 and -500 for player 1 send 1000 on axis 0,
      // then -500 on axis 1.
      events.OnPadAxis(e.a, 0, e.b);
      events.OnPadAxis(e.a, 1, e.d);
      break;
    // Passes the recorded modifiers on and, unlike KeyDown, types no control character of its own.
    case ScriptEvent::KeyDownAsSent: FormKeyDown(g, e.a, e.b != 0, e.d != 0); break;
    case ScriptEvent::Wheel: FormMouseWheel(g, e.a != 0); break;
    case ScriptEvent::DoubleClick: FormDblClick(g); break;
    case ScriptEvent::Focus: ApplicationActivate(g, e.a != 0); break;
    case ScriptEvent::PadAxis: events.OnPadAxis(e.a, e.b, e.d); break;
    case ScriptEvent::Frame:
    case ScriptEvent::Clock: break;  // the replay's loop handles them
  }
}
