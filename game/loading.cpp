// The loading sequence: nine steps, one per frame behind a filling meter, that load the pictures and
// clips, place every sprite, button and character, and open the audio; and the two loads on demand.
#include <algorithm>
#include <cstdio>
#include <new>

#include "archive/load_bmp.h"
#include "archive/load_clip.h"
#include "archive/resource_archive.h"
#include "audio/ogg.h"
#include "audio/sound_bank.h"
#include "game/assets.h"
#include "game/game.h"
#include "game/layout.h"
#include "game/tuning.h"
#include "graphics/presenter.h"
#include "platform/clock.h"
#include "shell/paths.h"

namespace bonko {
namespace {

using assets::ArtGroup;
using assets::ArtTarget;

// Where a picture of the table lands.
Surface* ArtDestination(Game& game, const assets::ArtMember& member) {
    // The index is used unchecked, so each table row must stay within the array its target names.
    // characterImages and uiImages are shared arrays outside the Game object.
    const auto i = size_t(member.index);
    switch (member.target) {
        case ArtTarget::Images:
            return &game.images[i];
        case ArtTarget::CharacterImages:
            return &characterImages[i];
        case ArtTarget::MinuteImages:
            return &game.minuteImages[i];
        case ArtTarget::HourImages:
            return &game.hourImages[i];
        case ArtTarget::SpareImages:
            return &game.spareImages[i];
        case ArtTarget::DayImages:
            return &game.dayImages[i];
        case ArtTarget::UiImages:
            return &uiImages[i];
    }
    // LoadPictures dereferences the result, so a new ArtTarget needs a case above before the table
    // may use it.
    return nullptr;
}

// The key colour the table gives the picture that lands in `image`. Every image the game keys is
// one a keyed picture lands in; std::bad_optional_access otherwise (a mistake in this file).
Rgb TableKey(Game& game, const Surface& image) {
    std::optional<Rgb> key;
    for (const assets::ArtMember& member : assets::kArtMembers)
        if (ArtDestination(game, member) == &image) key = member.key;
    return key.value();
}

// Puts the key on the surface itself, for images that are drawn without a sprite to carry it.
void KeyAsTable(Game& game, Surface& image) {
    const Rgb key = TableKey(game, image);
    SetKeyColour(image, key.r, key.g, key.b);
}

// `sprite` shows `image`, keyed as the table says, at `at`.
void Place(Game& game, Sprite& sprite, Surface& image, layout::Point at) {
    const Rgb key = TableKey(game, image);
    sprite.SetImage(&image, key.r, key.g, key.b);
    sprite.x = at.x;
    sprite.y = at.y;
}

// One line on stderr for an archive the loading could not open; loading goes on without it.
void SayNotOpened(const ResourceArchive& archive) {
    const char* why = archive.openResult() == ArchiveResult::Corrupt ? "not a readable ZIP archive"
                                                                     : "missing, or not a readable file";
    std::fprintf(stderr, "bonko: %s: %s\n", archive.path().c_str(), why);
}

// Opens Art.dat afresh, loads every picture of `group` in table order (a picture that fails stays
// empty), closes it. The first group says on stderr when the archive cannot be opened.
void LoadPictures(Game& game, ArtGroup group) {
    ResourceArchive art;
    // The table is walked even when this fails; the loader then gets a null archive for each
    // picture.
    const bool open = art.Open(InstallPath(assets::kArtArchive));
    if (!open && group == ArtGroup::Step0) SayNotOpened(art);
    for (const assets::ArtMember& member : assets::kArtMembers)
        if (member.group == group)
            LoadBmpFromArchive(*ArtDestination(game, member), open ? &art : nullptr, member.name,
                               game.pixelFormat);
    if (open) art.Close();
}

}  // namespace

// The number is cast straight to ArtGroup, so steps 1 to 3 must equal the values of their groups.
// The result is true whatever happens to single pictures, so missing art does not fail a step.
bool Game::LoadArtGroup(int group) {
    LoadPictures(*this, ArtGroup(group));
    return true;
}

// The group is the loading step itself, 5 to 7, and each one opens and closes the archive anew.
// Unlike the art, a clip that fails makes the step return false.
bool Game::LoadSoundGroup(int group) {
    ResourceArchive sounds;
    const bool open = sounds.Open(InstallPath(assets::kSoundArchive));
    // Step 5 is the first sound step, so a missing archive is reported once and not three times.
    if (!open && group == 5) SayNotOpened(sounds);
    bool all = true;
    for (const assets::SoundMember& member : assets::kSoundMembers) {
        if (member.step != group) continue;
        auto& slot = soundBank[size_t(member.slot)];
        // The slot is filled before the load is tried, so a clip that fails still leaves a
        // SoundClip object in the bank.
        slot = std::make_unique<SoundClip>();
        // The first clip that fails ends the group: the later ones are not even created.
        if (!LoadClipFromArchive(open ? &sounds : nullptr, slot.get(), member.name, tempDir)) {
            all = false;
            break;
        }
    }
    if (open) sounds.Close();
    return all;
}

bool Game::LoadInstructionArt() {
    // Blocks the calling thread for two seconds.
    platform::Sleep(2000);  // the screen keeps the loading caption meanwhile
    LoadPictures(*this, ArtGroup::Instructions);
    // Sprites 8 to 16 show images 4 to 12: the page, four texts, then four pictures. For k = 2,
    // sprite 11 shows image 7 at (76, 184) and sprite 15 shows image 11 at (20, 180).
    Place(*this, uiSprites[8], uiImages[4], layout::kInstructionPage);
    for (size_t k = 0; k < 4; ++k) {
        Place(*this, uiSprites[9 + k], uiImages[5 + k], layout::kInstructionTexts[k]);
        Place(*this, uiSprites[13 + k], uiImages[9 + k], layout::kInstructionPictures[k]);
    }
    return true;
}

// Steps 0 to 3 load pictures, 4 places everything and opens the audio, 5 to 7 load clips, and 8
// moves on to the menu. Any other number does nothing and counts as success.
bool Game::RunLoadingStep(int step) {
    switch (step) {
        case 0:
            LoadPictures(*this, ArtGroup::Step0);
            return true;
        case 1:
        case 2:
        case 3:
            return LoadArtGroup(step);
        case 4: {
            // The digits draw straight from uiImages[2], so the key has to sit on the surface.
            KeyAsTable(*this, uiImages[2]);
            KeyAsTable(*this, uiImages[3]);
            digits.image = &uiImages[2];

            // The slot number ties a character to its place, so there may be no more characters
            // than entries in kSlots.
            for (size_t i = 0; i < characters.size(); ++i) {
                characters[i].x = layout::kSlots[i].x;
                characters[i].y = layout::kSlots[i].y;
            }
            // Five name pictures serve all the day sprites in turn; sprite 7 shows picture 2.
            for (size_t i = 0; i < daySprites.size(); ++i)
                Place(*this, daySprites[i], dayImages[i % 5], layout::kDayName);
            Place(*this, superSprite, images[6], layout::kSuperBanner);
            Place(*this, uiSprites[0], uiImages[14], layout::kCheckSound);
            Place(*this, uiSprites[1], uiImages[15], layout::kCheckMusic);
            Place(*this, uiSprites[2], uiImages[0], layout::kFiredBanner);
            Place(*this, uiSprites[3], uiImages[1], layout::kTimeExpiredBanner);
            // Both off marks share one image and differ only in place, each at the origin of its
            // round button's tap area.
            Place(*this, uiSprites[4], uiImages[3], layout::kMusicOffMark);
            Place(*this, uiSprites[5], uiImages[3], layout::kSoundOffMark);
            Place(*this, uiSprites[17], uiImages[13], layout::kContinue);
            Place(*this, uiSprites[18], uiImages[18], layout::kBossBubble);
            Place(*this, uiSprites[19], uiImages[19], layout::kBossBubble);
            Place(*this, uiSprites[20], uiImages[20], layout::kCalendar);
            Place(*this, uiSprites[21], uiImages[21], layout::kBonusBanner);
            Place(*this, uiSprites[22], uiImages[22], layout::kSmallCeo);  // render moves it along the top

            // The rectangle is relative to the button's own x and y, so right and bottom hold the
            // extent, not screen coordinates. The start button, {22, 226, 48, 14}, reaches from
            // (22, 226) to (70, 240). Buttons and kButtons must keep the same order, since the
            // button constants index both.
            for (size_t b = 0; b < buttons.size(); ++b) {
                Button& button = buttons[b];
                const layout::Area& area = layout::kButtons[b];
                button.left = 0;
                button.top = 0;
                button.right = area.right;
                button.bottom = area.bottom;
                button.x = area.x;
                button.y = area.y;
                button.sprite.x = area.x;
                button.sprite.y = area.y;
            }

            clock.x = layout::kClock.x;
            clock.y = layout::kClock.y;
            auto placeFace = [&](Sprite& sprite, Surface& image) {
                Place(*this, sprite, image, layout::kClock);
                // Set after Place, so the clock's size stands whatever SetImage does to the
                // sprite. All faces share one origin because GameClock::Draw lays the quarter face
                // over the hour face.
                sprite.width = layout::kClockSize;
                sprite.height = layout::kClockSize;
            };
            for (size_t i = 0; i < clock.quarterImages.size(); ++i)
                placeFace(clock.quarterImages[i], minuteImages[i]);
            for (size_t i = 0; i < clock.hourImages.size(); ++i)
                placeFace(clock.hourImages[i], hourImages[i]);
            KeyAsTable(*this, images[4]);

            meter = 5;
            MarkAllDirty();
            frameRateText.fill(0);
            // CreateGame stores the option on the game when it makes it; it takes effect only
            // here.
            showFrameRate = frameRateRequested;
            frameCount = 0;
            frameMillis = 0;
            // The bag and its size are reset together so that the size cannot describe a bag that
            // is gone.
            spawnBag.reset();
            spawnBagSize = 0;
            spawnClock = 0;

            // Opened before the music player is made, because the player takes its starting volume
            // from the pool.
            voicePool.Open(32, 1, 16, 22050);
            // If the allocation fails the pointer is null and loading carries on without music;
            // other users of musicPlayer must check it, as processInput does.
            musicPlayer.reset(new (std::nothrow) WavePlayer);
            if (musicPlayer) {
                LoadMusic(*musicPlayer, InstallPath(assets::kMusicPath));
                musicPlayer->SetVolume(voicePool.GetVolume());
            }
            return true;
        }
        case 5:
        case 6:
        case 7:
            return LoadSoundGroup(step);
        case 8:
            MarkAllDirty();
            setState(GameState::MainMenu);
            return true;
        default:
            return true;
    }
}

// Blackens what the last frame left dirty, then draws the caption, the whole meter dimmed and its
// lit part on top.
void Game::DrawLoadingProgress(Surface& target) {
    for (auto* node = dirtyRects.first(); node; node = dirtyRects.next()) {
        const ScreenRect& r = node->rect;
        FillRectClipped(target, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, 0);
    }
    dirtyRects.clear();

    // Keeps the table lookup in range even if loadingStep is outside the table.
    const int step = std::clamp<int>(loadingStep, 0, int(ProgressWidthByStep.size()) - 1);
    const int16_t lit = ProgressWidthByStep[size_t(step)];
    // Must follow the clear above, which would otherwise throw the marking away.
    if (loadingStep == 8) MarkAllDirty();

    int32_t dx = layout::kLoadingCaption.x, dy = layout::kLoadingCaption.y, sx = 0, sy = 0;
    int32_t w = layout::kLoadingCaptionWidth, h = layout::kLoadingCaptionHeight;
    const Surface& caption = images[3];
    // The copy runs only if ClipBlit leaves something to draw and the surface has the operation,
    // so a surface without ops is skipped and not called through null.
    if (ClipBlit(caption, &target, dx, dy, sx, sy, w, h) && caption.ops && caption.ops->Copy)
        caption.ops->Copy(caption, &target, dx, dy, sx, sy, w, h);

    Surface& meterImage = images[4];
    // The meter is already drawn in frames before step 4 keys this image, so it is keyed on each
    // draw.
    KeyAsTable(*this, meterImage);
    BlitKeyedAlpha(meterImage, &target, layout::kMeter.x, layout::kMeter.y, 0, 0, layout::kMeterWidth,
                   layout::kMeterHeight, layout::kDimMeterAlpha);
    // Same origin as the dim meter but only lit columns wide, so the bright part grows from the
    // left over the dim one.
    dx = layout::kMeter.x, dy = layout::kMeter.y, sx = 0, sy = 0, w = lit, h = layout::kMeterHeight;
    if (ClipBlit(meterImage, &target, dx, dy, sx, sy, w, h) && meterImage.ops && meterImage.ops->CopyKeyed)
        meterImage.ops->CopyKeyed(meterImage, &target, dx, dy, sx, sy, w, h);
    // Covers the whole meter, (20, 250) to (220, 270), not just the lit part. The next call paints
    // this rectangle black first, which keeps the translucent meter from building up over itself
    // frame after frame.
    dirtyRects.pushFront({layout::kMeter.x, layout::kMeter.y, int16_t(layout::kMeter.x + layout::kMeterWidth),
                          int16_t(layout::kMeter.y + layout::kMeterHeight)});
}

}  // namespace bonko
