// What the simulator reads of a running game, through a read-only view: the state dump of `print`,
// the effects started and the message boxes shown since the previous dump.
#pragma once

#include <array>
#include <cstddef>

#include "audio/sound_bank.h"
#include "game/game.h"
#include "game/json.h"

namespace bonko::sim {

class Observer {
  public:
    // The dump of `game` (null once the game has ended) at virtual tick `tick`. The effects and
    // message boxes are those since the previous dump that consumed them.
    Json Dump(const Game* game, uint32_t tick, bool consume);
    // Takes note of the effects started since the last look. Called after every frame: the audio
    // log names blocks by their header, which a voice reuses once its block has played.
    void Collect();

  private:
    Json::Array sounds_;  // effects started since the last consuming dump
    size_t soundsNotListed_ = 0;
    size_t messagesSeen_ = 0;
    std::array<const void*, kSoundBankSlots> clipSamples_{};  // each slot's samples at the latest look
};

}  // namespace bonko::sim
