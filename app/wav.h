// The PC speaker's tones as a WAV file: a square wave at each tone's
// frequency for as long as it sounded, silence between tones, from virtual
// time 0 (the PC's start) to the end of the last tone.
#pragma once

#include <filesystem>
#include <vector>

#include "pc/speaker.h"

namespace dosgfx {

inline constexpr int wav_sample_rate = 44100;

// Writes 16-bit mono PCM; a tone still sounding ends at `now_cycles`.
// False when the file cannot be written.
bool write_tones_wav(const std::vector<pc::ToneEvent>& tones, uint64_t now_cycles,
                     const std::filesystem::path& path);

}  // namespace dosgfx
