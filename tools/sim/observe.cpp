// The simulator's state dump.
#include "tools/sim/observe.h"

#include "audio/sound_bank.h"
#include "game/assets.h"
#include "platform/headless/headless.h"

namespace bonko::sim {
namespace {

constexpr const char* kButtonNames[kButtonCount] = {
    "startButton",      "menuMusicButton",  "menuSoundButton",    "backButton",    "quitButton",
    "roundSoundButton", "roundMusicButton", "instructionsButton", "creditsButton", "bossButton"};

const char* MusicState(const Game& game) {
    if (!game.musicPlayer) return "stopped";
    if (game.musicPlayer->paused) return "paused";
    return game.musicPlayer->playing.load() ? "playing" : "stopped";
}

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

const char* KindName(CharacterKind kind) {
    switch (kind) {
        case CharacterKind::Boss:
            return "Boss";
        case CharacterKind::Coworker:
            return "Coworker";
        case CharacterKind::Hr:
            return "Hr";
        case CharacterKind::Ceo:
            return "Ceo";
    }
    return "?";
}

const char* MotionName(CharacterState state) {
    switch (state) {
        case CharacterState::Hidden:
            return "Hidden";
        case CharacterState::Rising:
            return "Rising";
        case CharacterState::Up:
            return "Up";
        case CharacterState::Sinking:
            return "Sinking";
    }
    return "?";
}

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
    const Game& g = *game;
    out.Add("state", GameStateName(g.state));
    out.Add("level", int(g.level));
    out.Add("score", int64_t(g.score));
    out.Add("highScore", int64_t(g.highScore));
    out.Add("meter", int(g.meter));
    out.Add("promotions", int(g.promotions));
    out.Add("promotionsAwarded", int(g.promotionsAwarded));
    out.Add("hrTaps", int(g.hrTaps));
    out.Add("doubleTimer", int(g.doubleTimer));
    out.Add("bonusWavesLeft", int(g.bonusWavesLeft));
    out.Add("speedFactor", g.speedFactor);
    out.Add("overtime", g.overtime);
    out.Add("stateTimer", int64_t(g.stateTimer));
    out.Add("loadingStep", int64_t(g.loadingStep));
    out.Add("musicEnabled", musicEnabled);
    out.Add("soundEnabled", soundEnabled);
    out.Add("music", MusicState(g));
    Json clock;
    clock.Add("hour", int(g.clock.hour));
    clock.Add("quarter", int(g.clock.quarter));
    clock.Add("running", g.clock.running);
    out.Add("clock", std::move(clock));
    Json::Array characters;
    for (const Character& c : g.characters) {
        Json one;
        one.Add("kind", KindName(c.kind));
        one.Add("state", MotionName(c.state));
        one.Add("offset", int(c.offset));
        one.Add("wasHit", c.wasHit);
        characters.push_back(std::move(one));
    }
    out.Add("characters", std::move(characters));
    Json::Array popups;
    for (const FloatingSprite& p : g.popups)
        popups.emplace_back(int64_t(p.life));
    out.Add("popups", std::move(popups));
    Json::Array buttons;
    for (int b = 0; b < kButtonCount; ++b) {
        Json one;
        one.Add("name", kButtonNames[b]);
        one.Add("enabled", g.buttons[size_t(b)].enabled);
        buttons.push_back(std::move(one));
    }
    out.Add("buttons", std::move(buttons));
    out.Add("sounds", std::move(sounds));
    out.Add("messages", std::move(messages));
    return out;
}

}  // namespace bonko::sim
