#pragma once
// Dialog scripts: zones that open a text panel with numbered answers when
// player 1 walks in, and the small language that fills it.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Game;

inline constexpr int kDialogAnswers = 6;
inline constexpr size_t kDialogVariables = 100;
inline constexpr int kDialogInputDelayMs = 200;
// Panel: 512 x 256, centred at the bottom of the screen.
inline constexpr int kDialogLeft = 144, kDialogTop = 344, kDialogWidth = 512, kDialogHeight = 256;
inline constexpr size_t kDialogLineChars = 64;
// A script bigger than this is refused, so one run stays short.
inline constexpr size_t kMaxScriptBytes = 256 * 1024;

struct DialogState {
  bool open = false;
  int zone = -1;
  int player = 1;
  std::string script;  // the file, as errors name it
  std::vector<std::string> lines;
  std::string block;  // the block to run
  std::string text;
  std::array<std::string, kDialogAnswers> answer_text{};
  std::array<std::string, kDialogAnswers> answer_command{};
  int highlighted = 0;  // 1..6 under the mouse
  int64_t input_time = 0;
  // Names in lower case; they outlive the dialog and the map.
  std::vector<std::pair<std::string, std::string>> variables;
};

void UpdateScriptZones(Game& g);
// `path` is a game path ("data\scripts\..."); `player` is the one #player.health reads.
void StartDialog(Game& g, const std::string& path, int zone, int player);
// An answer's command, or empty to run the current block.
void RunDialog(Game& g, const std::string& command);
void UpdateDialog(Game& g);
void DrawDialog(Game& g);
// With the map clear: closes any dialog and drops its lines.
void ResetDialogs(Game& g);

// Panel layout shared by drawing and the mouse: text rows and where each answer starts.
struct DialogLayout {
  std::vector<std::string> text_rows;
  std::array<std::vector<std::string>, kDialogAnswers> answer_rows{};
  std::array<int, kDialogAnswers> answer_top{};
};
DialogLayout LayOutDialog(const DialogState& d);
// Rows of at most `width` characters, broken at spaces where one is near.
std::vector<std::string> WrapDialogText(const std::string& text, size_t width);
// 1..6 for the answer under (x, y), else 0.
int AnswerAt(const DialogState& d, int x, int y);
