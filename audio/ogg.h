// Decoding Ogg Vorbis files into clips, and loading the music and the effects of the archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "audio/sound_clip.h"
#include "audio/wave_player.h"

namespace bonko {

// Paths at least this long (bytes, with the terminating zero) are refused.
inline constexpr size_t kMaxDecodePath = 512;
// A stream announcing more PCM than this (about 25 minutes of 44.1 kHz stereo) is refused.
inline constexpr uint64_t kMaxClipBytes = 256u << 20;
// Decoding gives up after this many failed reads in a row (a stream damaged beyond repair).
inline constexpr int kMaxFailedReads = 64;

// Decodes the Ogg Vorbis file at `path` (UTF-8) into `clip`: 16-bit PCM in the stream's channel
// count and rate. A file that is not Ogg Vorbis shows a message box; false leaves the clip not
// loaded.
bool DecodeOgg(SoundClip& clip, const std::string& path);

// The same over a file already open for reading; the file is closed in every case.
bool DecodeOggFile(SoundClip& clip, FILE* file);

// DecodeOgg and, when it succeeded, PrepareBlocks.
bool LoadMusic(WavePlayer& player, const std::string& path);

}  // namespace bonko
