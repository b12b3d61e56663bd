// The simulator's state dump.
#include "tools/sim/observe.h"

#include "audio/sound_bank.h"
#include "game/assets.h"
#include "game/state_dump.h"
#include "platform/headless/headless.h"

namespace bonko::sim {
namespace {

// Effects started since the last look, appended to `started`: blocks written from a sound-bank
// clip's samples.
void CollectEffects(Json::Array& started) {
    for (const headless::AudioEvent& e : headless::AudioLog()) {
        if (e.kind != headless::AudioEventKind::Write || !e.header) continue;
        for (size_t slot = 0; slot < soundBank.size(); ++slot)
            if (soundBank[slot] && soundBank[slot]->samples && e.header->data == soundBank[slot]->samples)
                started.emplace_back(assets::SoundSlotMember(int(slot)));
    }
    headless::ClearAudioLog();
}

}  // namespace

void Observer::Collect() {
    CollectEffects(sounds_);
}

Json Observer::Dump(const Game* game, uint32_t tick, bool consume) {
    CollectEffects(sounds_);
    Json out;
    out.Add("tick", int64_t(tick));
    out.Add("presented", int64_t(headless::Counters().endDraws));
    Json::Array messages;
    const auto& boxes = headless::MessageBoxes();
    for (size_t i = messagesSeen_; i < boxes.size(); ++i)
        messages.emplace_back(boxes[i].text);
    Json::Array sounds = sounds_;
    if (consume) {
        messagesSeen_ = boxes.size();
        sounds_.clear();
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
