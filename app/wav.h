// The PC speaker's tones as a WAV file: a square wave at each tone's
// frequency for as long as it sounded, silence between tones, from virtual
// time 0 (the PC's start) to the end of the last tone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/speaker.h"

namespace dosgfx {

inline constexpr int wav_sample_rate = 44100;

// Writes 16-bit mono PCM; a tone still sounding ends at `now_cycles`.
// False, with the reason in *error, when the file cannot be written (an old
// file of that name is then as it was: see pc/replace_file.h).
bool write_tones_wav(const std::vector<pc::ToneEvent>& tones, uint64_t now_cycles,
                     const std::filesystem::path& path, std::string* error = nullptr);

// --wav works for every command: the session keeps its speaker's tones as it
// ends, and main writes them once the command is done.
void keep_session_tones(std::vector<pc::ToneEvent> tones, uint64_t now_cycles);
// Writes what was kept to `path` and says so on stdout, or why not on
// stderr; gives the exit status, `status` or 1 when the file failed. Nothing
// kept (no session started), nothing written.
int write_kept_tones(const std::string& command, const std::filesystem::path& path, int status);

}  // namespace dosgfx
