#pragma once
// A fresh game on the null device with its own temporary program folder.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"

// The null device, keeping what is drawn: each call's vertices and/or the
// top-left corner and colour of every quad.
class RecordingBackend : public NullBackend {
 public:
  struct Quad {
    int texture;
    float x, y;
    Colour colour;
  };
  std::vector<Quad>* quads = nullptr;
  std::vector<std::vector<Vertex>>* calls = nullptr;

  RecordingBackend() = default;
  explicit RecordingBackend(std::vector<std::vector<Vertex>>* c) : calls(c) {}
  void DrawTriangles(int texture, const Vertex* v, int count, BlendState) override {
    if (calls != nullptr) calls->emplace_back(v, v + count);
    if (quads != nullptr)
      for (int i = 0; i + 5 < count; i += 6) quads->push_back({texture, v[i].x, v[i].y, v[i].colour});
  }
};

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ferrodune-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes `content` to `relative` (with "/" separators), creating folders.
  std::string Write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path p = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }

 private:
  std::string path_;
};

struct TestGame {
  TempDir dir;
  EngineDevice device{MakeNullBackend()};
  NullPlatform platform;
  Game g{device, platform};

  TestGame() {
    g.roots.program_dir = dir.path();
    g.roots.data_dir = dir.path() + "/data";
    std::filesystem::create_directories(g.roots.data_dir);
    g.log_path = dir.path() + "/log.txt";
    device.Initialize();
  }
};
