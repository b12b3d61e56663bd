// The simulator's state dump.
#include "tools/sim/observe.h"

#include <cstdio>

#include "audio/sound_bank.h"
#include "game/assets.h"
#include "game/state_dump.h"
#include "platform/headless/headless.h"

namespace bonko::sim {
namespace {

// The most effects one print lists; the rest are counted, so that a long play with no print costs
// no more memory than a short one.
constexpr size_t kMaxSoundsListed = 1000;

}  // namespace

// Effects started since the last look: blocks written from a sound-bank clip's samples. The clips
// are known from the bank as it was at the latest look, so that the effects of the paint that
// ended the program are still named after its end has freed the bank.
void Observer::Collect() {
    for (size_t slot = 0; slot < soundBank.size(); ++slot)
        if (soundBank[slot] && soundBank[slot]->samples) clipSamples_[slot] = soundBank[slot]->samples;
    for (const headless::AudioEvent& e : headless::AudioLog()) {
        if (e.kind != headless::AudioEventKind::Write || !e.header) continue;
        for (size_t slot = 0; slot < clipSamples_.size(); ++slot)
            if (clipSamples_[slot] && e.header->data == clipSamples_[slot]) {
                if (sounds_.size() < kMaxSoundsListed)
                    sounds_.emplace_back(assets::SoundSlotMember(int(slot)));
                else
                    ++soundsNotListed_;
            }
    }
    headless::ClearAudioLog();
}

Json Observer::Dump(const Game* game, uint32_t tick, bool consume) {
    Collect();
    Json out;
    out.Add("tick", int64_t(tick));
    out.Add("presented", int64_t(headless::Counters().endDraws));
    Json::Array messages;
    const auto& boxes = headless::MessageBoxes();
    for (size_t i = messagesSeen_; i < boxes.size(); ++i)
        messages.emplace_back(boxes[i].text);
    Json::Array sounds = sounds_;
    if (soundsNotListed_ > 0) {
        char more[32];
        std::snprintf(more, sizeof more, "(%zu more)", soundsNotListed_);
        sounds.emplace_back(more);
    }
    if (consume) {
        messagesSeen_ = boxes.size();
        sounds_.clear();
        soundsNotListed_ = 0;
    }
    if (!game) {
        out.Add("state", "ended");
        out.Add("sounds", std::move(sounds));
        out.Add("messages", std::move(messages));
        return out;
    }
    AddGameState(out, *game);
    out.Add("sounds", std::move(sounds));
    out.Add("messages", std::move(messages));
    return out;
}

}  // namespace bonko::sim
