// The output for tests, the headless runner and a machine without sound: the
// same handles and states as a device, no sound and no file decoding.
#include <sys/stat.h>

#include "audio/audio_output.h"
#include "audio/voice_table.h"

namespace {

class NullAudioOutput final : public VoiceTable {
 public:
  NullAudioOutput() : VoiceTable(64) {}

 protected:
  // A sample "loads" when its file is there, so the callers' choices (which
  // themes exist, which map sounds play) come out as with a device.
  bool OpenSample(int, const std::string& path, unsigned) override {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  }
  void CloseSample(int) override {}
  void BindVoice(int, int, unsigned) override {}
  void StartVoice(int, bool) override {}
  void HaltVoice(int, bool) override {}
  void VoiceGain(int, float) override {}
  void VoiceLoop(int, bool) override {}
  void VoicePosition(int, float, float, float) override {}
  bool VoiceEnded(int) override { return false; }
};

}  // namespace

std::unique_ptr<AudioOutput> MakeNullAudioOutput() { return std::make_unique<NullAudioOutput>(); }
