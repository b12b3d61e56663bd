// Motion, voice lines and tap effects of the office characters.
#include "game/character.h"

#include <array>
#include <tuple>
#include <type_traits>

#include "game/assets.h"
#include "game/random.h"

namespace bonko {
namespace {

using assets::SoundSlot;

// The key colour of each character picture, from the table of files.
constexpr auto kCharacterKeys = [] {
    // The array takes its size from characterImages. As this runs at compile time, value() makes a
    // picture with no key in the table a compile error.
    std::array<Rgb, std::tuple_size_v<std::remove_reference_t<decltype(characterImages)>>> keys{};
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = assets::KeyOf(assets::ArtTarget::CharacterImages, int(i)).value();
    return keys;
}();

// Each kind has two pictures in a row: as it rises, and bonked.
void ShowCharacterImage(Sprite& sprite, CharacterKind kind, bool hit) {
    // A bonked Ceo gives 3 * 2 + 1 = 7, the entry ceobonko.bmp is loaded into; the table's order
    // and the values of CharacterKind must agree.
    const size_t i = size_t(kind) * 2 + (hit ? 1 : 0);
    const Rgb& key = kCharacterKeys[i];
    sprite.SetImage(&characterImages[i], key.r, key.g, key.b);
}

// The voice lines each kind may say on arrival, by the roll that picks one.
constexpr SoundSlot kBossLines[] = {SoundSlot::GetBackToWork, SoundSlot::WorkSmarterNotHarder,
                                    SoundSlot::Yeah, SoundSlot::BackToWorkYou, SoundSlot::Hehem};
// SpeakOnArrival rolls with a literal divisor, 5 for the boss and 3 for the others, so a change in
// a list's length must be made there too.
constexpr SoundSlot kCoworkerLines[] = {SoundSlot::Hey, SoundSlot::CoffeeRun, SoundSlot::Stapler};
constexpr SoundSlot kHrLines[] = {SoundSlot::Super, SoundSlot::Hi, SoundSlot::ExcuseMe};
constexpr SoundSlot kCeoLines[] = {SoundSlot::WorkHarder, SoundSlot::Hmm, SoundSlot::Vacations};

}  // namespace

// SetState never touches the picture, so a character that was bonked needs this call to look
// normal again.
void Character::SetKind(CharacterKind newKind) {
    kind = newKind;
    ShowCharacterImage(sprite, kind, false);
}

void Character::SetState(CharacterState newState) {
    switch (newState) {
        case CharacterState::Hidden:
            offset = SlotSize;
            break;
        case CharacterState::Rising:
            progress = 0.0f;
            wasHit = false;
            break;
        case CharacterState::Sinking:
            // A character hit while rising sinks from the height it had reached.
            if (state == CharacterState::Up) progress = kSinkStart;
            break;
        case CharacterState::Up:
            break;
    }
    // Stored last, because the Sinking case tests the state being left.
    state = newState;
}

void Character::RecomputeOffset() {
    // Half a second of progress is 30 rows, so the offset becomes 40; a part of a row is dropped.
    offset = int16_t(SlotSize - int32_t(progress * kRowsPerSecond));
}

// progress changes meaning with the state: time risen while Rising, time stood while Up, and the
// height still left, in seconds of rise, while Sinking.
void Character::Update(float scaledSeconds, int32_t& voiceClock) {
    switch (state) {
        case CharacterState::Hidden:
            break;
        case CharacterState::Rising:
            progress += scaledSeconds;
            RecomputeOffset();
            if (offset > 0) break;
            // A long frame can overshoot: progress 1.2 is 72 rows, an offset of -2, which would
            // draw the character above its slot.
            offset = 0;
            progress = 0.0f;
            state = CharacterState::Up;
            SpeakOnArrival(voiceClock);
            break;
        case CharacterState::Up:
            progress += scaledSeconds;
            if (progress >= kUpSeconds) {
                progress = kSinkStart;
                state = CharacterState::Sinking;
            }
            break;
        case CharacterState::Sinking:
            progress -= scaledSeconds;
            RecomputeOffset();
            // SetState also brings an offset beyond SlotSize back to it.
            if (offset >= SlotSize) SetState(CharacterState::Hidden);
            break;
    }
}

void Character::SpeakOnArrival(int32_t& voiceClock) {
    if (!soundEnabled) return;
    // After a line the clock stands at -3000 and must climb back to 1 before anyone speaks again.
    if (voiceClock < 1) return;
    // Remainders 0 to 39 speak, 40 in 100. The roll is skipped when sound is off or the clock is
    // too low, so both affect the random sequence.
    if (Rand() % 100 >= 40) return;
    SoundSlot line;
    switch (kind) {
        case CharacterKind::Boss:
            line = kBossLines[Rand() % 5];
            break;
        case CharacterKind::Coworker:
            line = kCoworkerLines[Rand() % 3];
            break;
        case CharacterKind::Hr:
            line = kHrLines[Rand() % 3];
            break;
        case CharacterKind::Ceo:
        default:
            line = kCeoLines[Rand() % 3];
            break;
    }
    PlaySound(line);
    voiceClock = -3000;  // whether or not the clip could play
}

void Character::ShowHitImage() {
    ShowCharacterImage(sprite, kind, true);
}

bool Character::TakesTapAt(int16_t tapX, int16_t tapY) const {
    if (state == CharacterState::Hidden) return false;
    if (wasHit && kind != CharacterKind::Hr) return false;
    // With x and y at 100 and an offset of 40, the tap hits from 101 to 169 across and from 141 to
    // 169 down.
    return x < tapX && tapX < int16_t(x + SlotSize) && int16_t(y + offset) < tapY &&
           tapY < int16_t(y + SlotSize);
}

bool Character::HitTest(int16_t tapX, int16_t tapY, int16_t& meter, int32_t& score, int16_t& hrTaps,
                        bool doubleActive, GameState current) {
    if (!TakesTapAt(tapX, tapY)) return false;

    switch (kind) {
        case CharacterKind::Boss: {
            ShowHitImage();
            SetState(CharacterState::Sinking);
            meter = int16_t(meter + (doubleActive ? 2 : 1));
            score += doubleActive ? 200 : 100;
            const int roll = Rand() % 3;  // drawn whether or not sound is on
            PlaySound(SoundSlot(SoundSlot::Ouch1 + roll));
            break;
        }
        case CharacterKind::Coworker: {
            ShowHitImage();
            SetState(CharacterState::Sinking);
            if (meter > 0) meter = int16_t(meter - 1);
            // In a Round the penalty applies even while double is active; elsewhere a coworker is
            // worth 200 with double and nothing without.
            if (current == GameState::Round)
                score -= 200;
            else if (doubleActive)
                score += 200;
            if (score < 0) score = 0;
            const int roll = Rand() % 2;
            PlaySound(roll == 0 ? SoundSlot::CoworkerOuch1 : SoundSlot::CoworkerOuch2);
            break;
        }
        case CharacterKind::Hr:
            ShowHitImage();
            hrTaps = int16_t(hrTaps + 1);
            // Further taps while it sinks are harmless: SetState resets progress only when leaving
            // Up.
            if (hrTaps >= 3) SetState(CharacterState::Sinking);
            // Each tap scores, but only the first moves the meter and sounds, so three taps
            // without double give 600 points and one meter step.
            if (!wasHit) meter = int16_t(meter + 1);
            score += doubleActive ? 400 : 200;
            if (!wasHit) PlaySound(SoundSlot::HrOw);
            break;
        case CharacterKind::Ceo:
            ShowHitImage();
            offset = 0;
            SetState(CharacterState::Sinking);
            hrTaps = CeoHitMarker;
            break;
    }
    // Set after the switch, since the Hr case reads it to recognise the first tap; Rising clears
    // it.
    wasHit = true;
    return true;
}

bool Character::Draw(Surface* target, ScreenRect* rect) {
    if (state == CharacterState::Hidden) return false;
    sprite.x = x;
    // Moving the top down by offset and shortening the height by as much keeps the lower edge at y
    // + SlotSize.
    sprite.y = int16_t(y + offset);
    sprite.height = int16_t(SlotSize - offset);
    if (sprite.image) sprite.width = int16_t(sprite.image->width);
    sprite.Draw(target, rect);
    return true;
}

}  // namespace bonko
