// The output-independent half of the wave-out backends and the seam's entry points over it.
#include "platform/wave_out_core.h"

namespace bonko::platform::waveout {

using platform::kHeaderDone;
using platform::kHeaderInQueue;
using platform::kHeaderPrepared;

// Compares addresses without dereferencing the handle, so one that was closed earlier, and whose
// record is destroyed, is refused instead of read.
bool WaveOutCore::IsOpen(WaveStream* stream) const {
    return stream &&
           std::any_of(streams_.begin(), streams_.end(), [&](const auto& s) { return s.get() == stream; });
}

size_t WaveOutCore::OpenStreams() {
    std::lock_guard lock(mutex_);
    return streams_.size();
}

WaveResult WaveOutCore::Open(WaveStream** out, const AudioFormat& format, platform::WaveCompletion completion,
                             uintptr_t instance, std::shared_ptr<platform::Event> event) {
    // Past this check the handle is nulled first, so every later refusal leaves the caller with
    // null and not an old value.
    if (!out) return WaveResult::InvalidParam;
    *out = nullptr;
    if (CountDevices() == 0) return WaveResult::NoDevice;
    if (!IsPlayable(format)) return WaveResult::BadFormat;
    std::lock_guard lock(mutex_);
    std::unique_ptr<WaveStream> stream = NewStream(format);
    // A null record from the backend is reported as NoMemory, whatever its reason; the format
    // itself has already passed IsPlayable.
    if (!stream) return WaveResult::NoMemory;
    stream->format = format;
    stream->completion = completion;
    stream->instance = instance;
    stream->event = std::move(event);
    *out = stream.get();
    // The handle is taken before this move empties the local pointer. It stays valid as the vector
    // grows, since only the owning pointers move, not the records.
    streams_.push_back(std::move(stream));
    return WaveResult::Ok;
}

WaveResult WaveOutCore::Prepare(WaveStream* stream, WaveHeader* header) {
    std::lock_guard lock(mutex_);
    if (!IsOpen(stream)) return WaveResult::InvalidHandle;
    if (!header) return WaveResult::InvalidParam;
    header->flags.fetch_or(kHeaderPrepared);
    return WaveResult::Ok;
}

WaveResult WaveOutCore::Unprepare(WaveStream* stream, WaveHeader* header) {
    std::lock_guard lock(mutex_);
    if (!IsOpen(stream)) return WaveResult::InvalidHandle;
    if (!header) return WaveResult::InvalidParam;
    // FinishHead clears this bit before the notification is given, so a completion routine can
    // already unprepare its own block.
    if (header->flags.load() & kHeaderInQueue) return WaveResult::StillPlaying;
    header->flags.fetch_and(~kHeaderPrepared);
    return WaveResult::Ok;
}

WaveResult WaveOutCore::Write(WaveStream* stream, WaveHeader* header) {
    std::lock_guard lock(mutex_);
    if (!IsOpen(stream)) return WaveResult::InvalidHandle;
    if (!header) return WaveResult::InvalidParam;
    const uint32_t flags = header->flags.load();
    if (!(flags & kHeaderPrepared)) return WaveResult::Unprepared;
    if (flags & kHeaderInQueue) return WaveResult::StillPlaying;
    // Asked before any field changes, so a refused block keeps its flags and links as they were.
    if (const WaveResult refused = CheckWrite(*stream, *header); refused != WaveResult::Ok) return refused;
    header->next = nullptr;
    header->bytesDone = 0;
    // Drops the done bit of an earlier play and marks the block queued in one store: a prepared,
    // finished block goes from 0x3 to 0x12.
    header->flags.store((flags & ~kHeaderDone) | kHeaderInQueue);
    if (stream->tail)
        stream->tail->next = header;
    else
        stream->head = header;
    stream->tail = header;
    Queued(*stream, *header);
    return WaveResult::Ok;
}

WaveResult WaveOutCore::Reset(WaveStream* stream) {
    std::lock_guard lock(mutex_);
    if (!IsOpen(stream)) return WaveResult::InvalidHandle;
    // The link is read before it is cleared, and done is set last: whoever sees that bit finds the
    // block out of the queue and may reuse it, so the loop doesn't touch the header afterwards.
    for (WaveHeader* header = stream->head; header;) {
        WaveHeader* next = header->next;
        header->next = nullptr;
        header->flags.fetch_and(~kHeaderInQueue);
        header->flags.fetch_or(kHeaderDone);
        header = next;
    }
    stream->head = stream->tail = nullptr;
    // Runs once the queue is empty, so a backend can forget its place in the dropped head block;
    // otherwise the next block written could start partway in. Notifications already owed by
    // FinishHead stay counted, so Close may still refuse after a reset.
    Dropped(*stream);
    if (stream->event) stream->event->Set();
    return WaveResult::Ok;
}

WaveResult WaveOutCore::Pause(WaveStream* stream, bool paused) {
    std::lock_guard lock(mutex_);
    if (!IsOpen(stream)) return WaveResult::InvalidHandle;
    // Only the flag changes: blocks stay queued, further writes are accepted, and Close still
    // answers StillPlaying while a paused stream holds blocks.
    stream->paused = paused;
    return WaveResult::Ok;
}

WaveResult WaveOutCore::Close(WaveStream* stream) {
    std::lock_guard lock(mutex_);
    if (!IsOpen(stream)) return WaveResult::InvalidHandle;
    // An empty queue is not enough, because Deliver still uses the record after its blocks have
    // left the queue. A completion routine that closes its own stream therefore gets StillPlaying:
    // the count falls only after the whole list is notified.
    if (stream->head || stream->pendingNotifications > 0) return WaveResult::StillPlaying;
    std::erase_if(streams_, [&](const auto& s) { return s.get() == stream; });
    return WaveResult::Ok;
}

WaveResult WaveOutCore::GetVolume(WaveStream* stream, uint32_t* volume) {
    std::lock_guard lock(mutex_);
    if (!IsOpen(stream)) return WaveResult::InvalidHandle;
    if (!volume) return WaveResult::InvalidParam;
    *volume = stream->volume;
    return WaveResult::Ok;
}

WaveResult WaveOutCore::SetVolume(WaveStream* stream, uint32_t volume) {
    std::lock_guard lock(mutex_);
    if (!IsOpen(stream)) return WaveResult::InvalidHandle;
    // Any 32-bit value is valid. With 0x8000FFFF, ChannelGain makes the left channel 65536 (unity)
    // and the right 32769, about half.
    stream->volume = volume;
    return WaveResult::Ok;
}

// The queue must not be empty. The block leaves with neither the queued nor the done bit set;
// Deliver sets done later, and the raised count keeps the stream open until then.
void WaveOutCore::FinishHead(WaveStream& stream, std::vector<Finished>& out) {
    WaveHeader* header = stream.head;
    stream.head = header->next;
    if (!stream.head) stream.tail = nullptr;
    header->next = nullptr;
    header->flags.fetch_and(~kHeaderInQueue);
    ++stream.pendingNotifications;
    out.push_back({&stream, header});
}

void WaveOutCore::Deliver(std::vector<Finished>& finished) {
    if (finished.empty()) return;
    // The stream records cannot go away here: Close refuses while notifications are owed.
    for (const Finished& f : finished) {
        // Done is set before the event, so a woken waiter finds it. Several blocks finishing
        // together may give a single wake-up, since the event holds one signal, not a count; the
        // waiter has to check the headers.
        if (f.stream->event) {
            f.header->flags.fetch_or(kHeaderDone);
            f.stream->event->Set();
        } else {
            // Done follows the routine, so that whoever reuses the header on seeing the bit
            // never races the routine still reading it; a routine that queued the block again
            // keeps it not done.
            f.stream->completion(f.stream, f.stream->instance, f.header);
            if (!(f.header->flags.load() & kHeaderInQueue)) f.header->flags.fetch_or(kHeaderDone);
        }
    }
    // The lock is taken again only now, because a routine calling Write or Unprepare while it was
    // held would deadlock on this non-recursive mutex. The count drops once per finished block,
    // matching FinishHead.
    std::lock_guard lock(mutex_);
    for (const Finished& f : finished)
        --f.stream->pendingNotifications;
    finished.clear();
}

}  // namespace bonko::platform::waveout

namespace bonko::platform {

using platform::waveout::Backend;

uint32_t WaveOutDeviceCount() {
    return Backend().DeviceCount();
}

WaveResult WaveOutOpen(WaveOutHandle* stream, const AudioFormat& format, WaveCompletion completion,
                       uintptr_t instance) {
    // Refused before the core's Open runs, so here the caller's handle is left untouched, not
    // nulled.
    if (!completion) return WaveResult::InvalidParam;
    return Backend().Open(stream, format, completion, instance, nullptr);
}

WaveResult WaveOutOpen(WaveOutHandle* stream, const AudioFormat& format, std::shared_ptr<Event> event) {
    if (!event) return WaveResult::InvalidParam;
    // A stream has either an event or a routine, never both; Deliver chooses by the event and
    // calls the routine without a null check, which these two entry checks make possible.
    return Backend().Open(stream, format, nullptr, 0, std::move(event));
}

WaveResult WaveOutPrepareHeader(WaveOutHandle stream, WaveHeader* header) {
    return Backend().Prepare(stream, header);
}
WaveResult WaveOutUnprepareHeader(WaveOutHandle stream, WaveHeader* header) {
    return Backend().Unprepare(stream, header);
}
WaveResult WaveOutWrite(WaveOutHandle stream, WaveHeader* header) {
    return Backend().Write(stream, header);
}
WaveResult WaveOutReset(WaveOutHandle stream) {
    return Backend().Reset(stream);
}
WaveResult WaveOutPause(WaveOutHandle stream) {
    return Backend().Pause(stream, true);
}
WaveResult WaveOutRestart(WaveOutHandle stream) {
    // Restart clears the same flag that pause sets, so pauses don't nest: one restart undoes any
    // number of them.
    return Backend().Pause(stream, false);
}
WaveResult WaveOutClose(WaveOutHandle stream) {
    return Backend().Close(stream);
}
WaveResult WaveOutGetVolume(WaveOutHandle stream, uint32_t* volume) {
    return Backend().GetVolume(stream, volume);
}
WaveResult WaveOutSetVolume(WaveOutHandle stream, uint32_t volume) {
    return Backend().SetVolume(stream, volume);
}

}  // namespace bonko::platform
