#pragma once
// OpenAL Soft's "wave" backend writes what the device plays to a file instead
// of a sound card, in real time. It reads its configuration once per process,
// so every recording of a test binary goes to the same file, rewritten by each
// device that opens; read it after the device is closed.
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct Recording {
  int rate = 0;
  std::vector<float> left, right;
};

inline const std::string& WaveFile() {
  // Removed when the test binary ends.
  struct Folder {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ferrodune-wave-" + std::to_string(getpid()));
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  };
  static const Folder folder;
  static const std::string path = [] {
    std::filesystem::create_directories(folder.dir);
    const std::string wav = (folder.dir / "out.wav").string();
    std::ofstream((folder.dir / "alsoft.conf").string()) << "[general]\ndrivers = wave\nchannels = stereo\n"
                                                         << "frequency = 44100\n[wave]\nfile = " << wav << "\n";
    setenv("ALSOFT_CONF", (folder.dir / "alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return wav;
  }();
  return path;
}

inline Recording ReadRecording() {
  Recording r;
  SF_INFO info{};
  SNDFILE* f = sf_open(WaveFile().c_str(), SFM_READ, &info);
  if (f == nullptr || info.channels != 2) {
    if (f != nullptr) sf_close(f);
    return r;
  }
  std::vector<float> all(static_cast<size_t>(info.frames) * 2);
  const sf_count_t n = sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  r.rate = info.samplerate;
  for (sf_count_t i = 0; i < n; ++i) {
    r.left.push_back(all[static_cast<size_t>(2 * i)]);
    r.right.push_back(all[static_cast<size_t>(2 * i + 1)]);
  }
  return r;
}
