/*
 * Saves the renderer's picture as a PNG and tells the player so. TakeScreenshot reads the pixels,
 * picks a file name, writes the file, then leaves a text and a deadline in Game. DrawNote, called
 * once a frame, shows that text until the deadline and then clears it.
 */
#include "app/screenshot.h"

#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/screen_size.h"
#include "formats/bitmap.h"
#include "formats/file_io.h"
#include "game/game.h"
#include "shell/palette.h"

namespace {

constexpr uint64_t kNoteMs = 2500;

std::string ScreenshotFolder(const Game& g) {
  const std::string& base = g.roots.user_dir.empty() ? g.roots.program_dir : g.roots.user_dir;
  // With both roots empty, "." keeps the path relative; a bare "/screenshots" would lie at the
  // filesystem root.
  return (base.empty() ? std::string(".") : base) + "/screenshots";
}

// Local time to the second, then a count, so two shots in one second both stay.
std::string FreeName(const std::string& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string path = folder + "/ferrodune-" + stamp + ".png";
  std::error_code ec;
  // The second shot in one second gets "-2", the third "-3". When exists fails it returns false,
  // which ends the search with the current name.
  for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
    path = folder + "/ferrodune-" + stamp + "-" + std::to_string(n) + ".png";
  return path;
}

}  // namespace

std::string TakeScreenshot(Game& g) {
  std::vector<uint32_t> argb;
  if (!g.device.backend().ReadPixels(argb) || argb.size() < static_cast<size_t>(kScreenWidth) * kScreenHeight) {
    ConsoleError(g, "Screenshot: this renderer cannot read its picture back");
    return {};
  }
  const std::string folder = ScreenshotFolder(g);
  std::error_code ec;
  // The error code keeps a failure here from throwing, as this call stands outside the try below.
  std::filesystem::create_directories(folder, ec);
  const std::string path = FreeName(folder);
  TBitmapExAJPG picture;
  picture.width = kScreenWidth;
  picture.height = kScreenHeight;
  picture.bits = 24;  // the back buffer's alpha means nothing
  picture.pixels.assign(argb.begin(), argb.begin() + static_cast<std::ptrdiff_t>(kScreenWidth) * kScreenHeight);
  try {
    WriteFileAtomic(path, EncodePng(picture));
  } catch (const std::exception& e) {
    ConsoleError(g, "Screenshot not saved: " + std::string(e.what()));
    return {};
  }
  ConsolePrint(g, "Screenshot saved to " + path);
  // Said on screen too: the console is shut while playing.
  const size_t slash = path.find_last_of('/');
  g.note = "Screenshot saved: " + (slash == std::string::npos ? path : path.substr(slash + 1));
  g.note_until_ms = g.platform.TickCountMs() + kNoteMs;
  return path;
}

void DrawNote(Game& g) {
  if (g.note.empty()) return;
  if (g.platform.TickCountMs() >= g.note_until_ms) {
    g.note.clear();
    return;
  }
  EngineDevice& d = g.device;
  const int w = d.TextWidth(6, g.note);
  // Centred on x = 400 with 10 pixels to spare each side: a text 100 wide gives 340 to 460.
  const Rect plate{400 - w / 2 - 10, 556, 400 + w / 2 + 10, 578};
  d.DrawBox(plate, palette::kTextPlate, palette::kTextPlateBorder, 4);
  d.TextOutAligned(6, g.note, plate, 3, 3, palette::kNotice, 0);
}
