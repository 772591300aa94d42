/*
 * Replaces the window system with public fields: the clipboard and clock return what a test put
 * there, while messages, opened addresses and the quit request are kept for it to read.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform.h"

// A platform for tests and the headless runner: message boxes go to a list.
class NullPlatform : public Platform {
 public:
  std::vector<std::string> messages;
  std::string clipboard;
  std::vector<std::string> opened_urls;
  // No method advances this, so time stands still until the owner changes it.
  uint64_t now_ms = 0;
  bool quit = false;
  void ShowMessageBox(const std::string& title, const std::string& text, bool error) override;
  std::string GetClipboardText() override { return clipboard; }
  void OpenUrl(const std::string& url) override { opened_urls.push_back(url); }
  uint64_t TickCountMs() override { return now_ms; }
  void SetCursorPos(int, int) override {}
  void RequestQuit() override { quit = true; }
  bool QuitRequested() const override { return quit; }
  void PlaceWindow(WindowMode) override {}
  void SetScaleFilter(ScaleFilter) override {}
  std::string SystemReport() override { return "null platform"; }
};
