#include "platform/audio.h"

#include "platform/clock.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <sndfile.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace vocara {

namespace {

using namespace std::chrono_literals;

// Sound moves in blocks of 20 ms: a stop request is seen within one block.
constexpr int BlocksPerSecond = 50;
constexpr int RecordingRate = 8000;
constexpr pa_usec_t PlaybackLatency = 40'000;

struct SoundFileCloser
{
    void operator()(SNDFILE *file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

SoundFile openForReading(const std::filesystem::path &file, SF_INFO &info, std::string &error)
{
    info = {};
    SoundFile sound(sf_open(file.c_str(), SFM_READ, &info));
    if (!sound)
        error = sf_strerror(nullptr);
    else if (info.samplerate <= 0 || info.channels <= 0 ||
             info.channels > static_cast<int>(PA_CHANNELS_MAX))
        error = "Unsupported sample rate or channel count";
    if (!error.empty())
        sound.reset();
    return sound;
}

// A recording written under a temporary name beside its target and renamed into place when
// it is complete, so a failed or cut recording never leaves half a wave under the real name.
class RecordingFile
{
public:
    explicit RecordingFile(std::filesystem::path target)
        : m_target(std::move(target))
    {
        std::string pattern =
            (m_target.parent_path() / ("." + m_target.filename().string() + ".XXXXXX")).string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            m_error = std::strerror(errno);
            return;
        }
        m_temporary = pattern;
        SF_INFO info{};
        info.samplerate = RecordingRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        m_sound.reset(sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE));
        if (!m_sound)
            m_error = sf_strerror(nullptr);
    }
    ~RecordingFile()
    {
        m_sound.reset();
        if (!m_temporary.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_temporary, ignored);
        }
    }
    RecordingFile(const RecordingFile &) = delete;
    RecordingFile &operator=(const RecordingFile &) = delete;

    bool ok() const { return m_error.empty(); }
    const std::string &error() const { return m_error; }

    bool write(const std::vector<short> &frames)
    {
        const auto count = static_cast<sf_count_t>(frames.size());
        if (ok() && sf_writef_short(m_sound.get(), frames.data(), count) != count)
            m_error = sf_strerror(m_sound.get());
        return ok();
    }

    AudioResult commit()
    {
        if (ok() && sf_close(m_sound.release()) != 0)
            m_error = "The recording could not be written";
        if (!ok())
            return AudioResult::failed(m_error, AudioStage::Save);
        std::error_code error;
        std::filesystem::rename(m_temporary, m_target, error);
        if (error)
            return AudioResult::failed(error.message(), AudioStage::Save);
        m_temporary.clear();
        return {};
    }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    SoundFile m_sound;
    std::string m_error;
};

// A stream to the sound server on a main loop of our own, so that no step waits longer than
// allowed: a server that stops answering (or goes away while a stream opens) fails the call
// with a reason instead of holding the simulator.
class PulseConnection
{
public:
    explicit PulseConnection(std::chrono::milliseconds answerLimit)
        : m_limit(answerLimit)
        , m_loop(pa_mainloop_new())
    {}
    ~PulseConnection()
    {
        if (m_stream) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    const std::string &error() const { return m_error; }

    bool open(pa_stream_direction_t direction, const char *name, const pa_sample_spec &format,
              const pa_buffer_attr &attributes)
    {
        if (!m_loop)
            return fail("The sound server's main loop could not be made");
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Vocara");
        if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
            return failWithCode();
        if (!runUntil([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }))
            return false;
        m_stream = pa_stream_new(m_context, name, &format, nullptr);
        if (!m_stream)
            return failWithCode();
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
        const int connected = direction == PA_STREAM_PLAYBACK
                                  ? pa_stream_connect_playback(m_stream, nullptr, &attributes,
                                                               flags, nullptr, nullptr)
                                  : pa_stream_connect_record(m_stream, nullptr, &attributes, flags);
        if (connected < 0)
            return failWithCode();
        return runUntil([this] { return pa_stream_get_state(m_stream) == PA_STREAM_READY; });
    }

    bool write(const char *data, size_t bytes)
    {
        while (bytes > 0) {
            if (!runUntil([this] { return pa_stream_writable_size(m_stream) > 0; }))
                return false;
            const size_t part = std::min(bytes, pa_stream_writable_size(m_stream));
            if (pa_stream_write(m_stream, data, part, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return failWithCode();
            data += part;
            bytes -= part;
        }
        return true;
    }

    bool read(char *data, size_t bytes)
    {
        while (bytes > 0) {
            const void *chunk = nullptr;
            size_t length = 0;
            if (!runUntil([&] {
                    return pa_stream_readable_size(m_stream) > 0 &&
                           pa_stream_peek(m_stream, &chunk, &length) == 0 && length > 0;
                }))
                return false;
            const size_t part = std::min(bytes, length - m_peeked);
            // A hole in the stream is silence.
            if (chunk)
                std::memcpy(data, static_cast<const char *>(chunk) + m_peeked, part);
            else
                std::memset(data, 0, part);
            data += part;
            bytes -= part;
            m_peeked += part;
            if (m_peeked == length) {
                pa_stream_drop(m_stream);
                m_peeked = 0;
            }
        }
        return true;
    }

    bool drain() { return runOperation(pa_stream_drain(m_stream, nullptr, nullptr)); }
    void flush() { runOperation(pa_stream_flush(m_stream, nullptr, nullptr)); }

private:
    bool fail(std::string why)
    {
        m_error = std::move(why);
        return false;
    }
    bool failWithCode()
    {
        return fail(pa_strerror(m_context ? pa_context_errno(m_context) : PA_ERR_UNKNOWN));
    }

    bool runOperation(pa_operation *operation)
    {
        if (!operation)
            return failWithCode();
        const bool done = runUntil(
            [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
        pa_operation_unref(operation);
        return done;
    }

    // Turns the loop until `done`; false when the server fails us or stays silent too long.
    bool runUntil(const std::function<bool()> &done)
    {
        const auto deadline = std::chrono::steady_clock::now() + m_limit;
        for (;;) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) ||
                (m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))))
                return failWithCode();
            if (done())
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return fail(NoAnswer);
            if (pa_mainloop_prepare(
                    m_loop, static_cast<int>(std::min<long long>(left.count(), 1'000'000))) < 0 ||
                pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0)
                return fail("The sound server's main loop failed");
        }
    }

    static constexpr const char *NoAnswer = "The sound server did not answer in time";
    std::chrono::milliseconds m_limit;
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    size_t m_peeked = 0; // of the chunk being read
    std::string m_error;
};

class PulseAudioDevice : public AudioDevice
{
public:
    explicit PulseAudioDevice(std::chrono::milliseconds answerLimit)
        : m_answerLimit(answerLimit)
    {}

    std::string_view name() const override { return "PulseAudio"; }

    AudioResult play(const std::filesystem::path &file, const KeepGoing &keepGoing) override
    {
        SF_INFO info;
        std::string error;
        SoundFile sound = openForReading(file, info, error);
        if (!sound)
            return AudioResult::failed(error);
        pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<uint32_t>(info.samplerate),
                              static_cast<uint8_t>(info.channels)};
        // A short target buffer: the server never holds more than a few blocks, so a cut prompt
        // falls silent at once and an idle sink does not make the first write wait.
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(PlaybackLatency, &format));
        attributes.prebuf = static_cast<uint32_t>(-1);
        attributes.minreq = static_cast<uint32_t>(-1);
        attributes.fragsize = static_cast<uint32_t>(-1);
        PulseConnection stream(m_answerLimit);
        if (!stream.open(PA_STREAM_PLAYBACK, "prompt", format, attributes))
            return AudioResult::failed(stream.error());
        const sf_count_t blockFrames = std::max(1, info.samplerate / BlocksPerSecond);
        std::vector<short> block(static_cast<size_t>(blockFrames * info.channels));
        for (;;) {
            if (keepGoing && !keepGoing()) {
                stream.flush();
                return {};
            }
            const sf_count_t frames = sf_readf_short(sound.get(), block.data(), blockFrames);
            if (frames <= 0)
                break;
            const size_t bytes = static_cast<size_t>(frames * info.channels) * sizeof(short);
            if (!stream.write(reinterpret_cast<const char *>(block.data()), bytes))
                return AudioResult::failed(stream.error(), AudioStage::Run);
        }
        if (!stream.drain())
            return AudioResult::failed(stream.error(), AudioStage::Run);
        return {};
    }

    AudioResult record(const std::filesystem::path &file, std::chrono::milliseconds limit,
                       const KeepGoing &keepGoing) override
    {
        const pa_sample_spec format{PA_SAMPLE_S16LE, RecordingRate, 1};
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.fragsize = static_cast<uint32_t>(RecordingRate / BlocksPerSecond * 2);
        PulseConnection stream(m_answerLimit);
        if (!stream.open(PA_STREAM_RECORD, "recording", format, attributes))
            return AudioResult::failed(stream.error());
        RecordingFile output(file);
        if (!output.ok())
            return AudioResult::failed(output.error(), AudioStage::Save);
        const long long total = limit.count() * RecordingRate / 1000;
        std::vector<short> block(RecordingRate / BlocksPerSecond);
        for (long long done = 0; done < total;) {
            if (keepGoing && !keepGoing())
                break;
            block.resize(static_cast<size_t>(
                std::min<long long>(RecordingRate / BlocksPerSecond, total - done)));
            if (!stream.read(reinterpret_cast<char *>(block.data()), block.size() * sizeof(short)))
                return AudioResult::failed(stream.error(), AudioStage::Run);
            if (!output.write(block))
                return AudioResult::failed(output.error(), AudioStage::Save);
            done += static_cast<long long>(block.size());
        }
        return output.commit();
    }

private:
    std::chrono::milliseconds m_answerLimit;
};

class NullAudioDevice : public AudioDevice
{
public:
    explicit NullAudioDevice(Clock &clock)
        : m_clock(clock)
    {}

    std::string_view name() const override { return "null"; }

    AudioResult play(const std::filesystem::path &file, const KeepGoing &keepGoing) override
    {
        const WaveLength length = waveLength(file);
        if (!length.error.empty())
            return AudioResult::failed(length.error);
        for (auto left = length.duration; left > 0ms; left -= block()) {
            if (keepGoing && !keepGoing())
                break;
            if (!m_clock.sleepFor(std::min(left, block())))
                break;
        }
        return {};
    }

    AudioResult record(const std::filesystem::path &file, std::chrono::milliseconds limit,
                       const KeepGoing &keepGoing) override
    {
        RecordingFile output(file);
        if (!output.ok())
            return AudioResult::failed(output.error(), AudioStage::Save);
        const std::vector<short> silence(RecordingRate / BlocksPerSecond, 0);
        for (auto left = limit; left > 0ms; left -= block()) {
            if (keepGoing && !keepGoing())
                break;
            if (!output.write(silence))
                return AudioResult::failed(output.error(), AudioStage::Save);
            if (!m_clock.sleepFor(block()))
                break;
        }
        return output.commit();
    }

private:
    static constexpr std::chrono::milliseconds block() { return 1000ms / BlocksPerSecond; }
    Clock &m_clock;
};

} // namespace

WaveLength waveLength(const std::filesystem::path &file)
{
    SF_INFO info;
    WaveLength length;
    if (openForReading(file, info, length.error))
        length.duration = std::chrono::milliseconds(info.frames * 1000 / info.samplerate);
    return length;
}

std::unique_ptr<AudioDevice> makePulseAudioDevice(std::chrono::milliseconds answerLimit)
{
    return std::make_unique<PulseAudioDevice>(answerLimit);
}

std::unique_ptr<AudioDevice> makeNullAudioDevice(Clock &clock)
{
    return std::make_unique<NullAudioDevice>(clock);
}

bool pulseAudioAnswers()
{
    // A context of our own rather than a stream, so that asking never spawns a server.
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "Vocara");
    bool ready = false;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || std::chrono::steady_clock::now() > deadline)
                break;
            pa_mainloop_iterate(loop, 0, nullptr);
            ::usleep(1000);
        }
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return ready;
}

std::unique_ptr<AudioDevice> openAudioDevice(Clock &clock,
                                             const std::function<void(std::string_view)> &log)
{
    const char *forced = std::getenv("VOCARA_AUDIO");
    const std::string choice = forced ? forced : "";
    std::unique_ptr<AudioDevice> device;
    std::string why;
    if (choice == "pulse") {
        device = makePulseAudioDevice();
        why = "VOCARA_AUDIO=pulse";
    } else if (choice == "null") {
        device = makeNullAudioDevice(clock);
        why = "VOCARA_AUDIO=null";
    } else if (pulseAudioAnswers()) {
        device = makePulseAudioDevice();
        why = "a PulseAudio server answered";
    } else {
        device = makeNullAudioDevice(clock);
        why = "no PulseAudio server answered";
    }
    if (log)
        log("Audio>> sound through the " + std::string(device->name()) + " device (" + why + ")");
    return device;
}

} // namespace vocara
