// Audio: WAV files and generated tones, the audio source's playback on the game's clock (what
// is-playing says, frame by frame), and what the backend and the mixer get.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/audio_distance.h"
#include "engine/audio/audio_events.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/scene_manager.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace si {
namespace {

using test::kFrame;
using test::run_frames;

// A WAV file's bytes: a RIFF header, a fmt chunk and a data chunk of the given samples.
std::string wav_bytes(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                      const std::string& data, bool extra_chunk = false) {
    // WAV numbers are little-endian, so the low byte goes first: 16 becomes the bytes 10 00 in
    // hex.
    auto le16 = [](std::string& s, uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); };
    auto le32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
    };
    // The body is built first because the RIFF header in front of it needs its size. That size
    // counts everything after the size field itself, "WAVE" included.
    std::string body = "WAVE";
    if (extra_chunk) {  // an odd-sized chunk the reader must skip, padding included
        body += "LIST";
        // The size says 3 and leaves out the padding byte that follows. A reader that moves on by
        // the size alone would start one byte early and miss "fmt ".
        le32(body, 3);
        body += "abc";
        body += '\0';
    }
    body += "fmt ";
    le32(body, 16);
    le16(body, format);
    le16(body, channels);
    le32(body, rate);
    // Bytes per second, and below it bytes per frame. Stereo 32-bit at 44100 Hz gives 44100 x 2 x
    // 32 / 8 = 352800 and 8.
    le32(body, rate * channels * bits / 8);
    le16(body, uint16_t(channels * bits / 8));
    le16(body, bits);
    body += "data";
    le32(body, uint32_t(data.size()));
    body += data;
    std::string out = "RIFF";
    le32(out, uint32_t(body.size()));
    return out + body;
}

// Low byte first, as in the file. The cast to unsigned keeps the shift from dragging the sign
// along: -32768 is 0x8000 and becomes the bytes 00 80.
std::string pcm16(std::initializer_list<int16_t> samples) {
    std::string s;
    for (int16_t v : samples) s += char(v & 0xFF), s += char((uint16_t(v) >> 8) & 0xFF);
    return s;
}

// Copies each float's four bytes as they lie in memory, which matches the file's order on a
// little-endian machine.
std::string f32(std::initializer_list<float> samples) {
    std::string s;
    for (float v : samples) {
        char b[4];
        std::memcpy(b, &v, 4);
        s.append(b, 4);
    }
    return s;
}

TEST(AudioClips, WavFilesDecodeSixteenBitAndFloatMonoAndStereo) {
    std::string err;
    auto mono =
        AudioClip::from_wav(wav_bytes(1, 1, 8000, 16, pcm16({0, 16384, -32768, 32767})), "m", "m.wav", &err);
    ASSERT_TRUE(mono) << err;
    EXPECT_EQ(mono->channels(), 1);
    EXPECT_EQ(mono->sample_rate(), 8000);
    EXPECT_EQ(mono->frames(), 4);
    // Length is frames divided by rate, so four frames at 8000 Hz last half a millisecond.
    EXPECT_DOUBLE_EQ(mono->length(), 4 / 8000.0);
    // Sixteen-bit samples are divided by 32768: 16384 becomes 0.5 and -32768 becomes exactly -1.
    EXPECT_FLOAT_EQ(mono->sample(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(mono->sample(2, 1), -1.0f);  // a mono clip answers for both channels
    EXPECT_FLOAT_EQ(mono->sample(4, 0), 0.0f);   // past the end

    // Samples of the two channels take turns, so four values make two frames: (0.25, -0.5) and (1,
    // 0). This file also has the extra chunk before "fmt ", which must not disturb the result.
    auto stereo = AudioClip::from_wav(wav_bytes(3, 2, 44100, 32, f32({0.25f, -0.5f, 1.0f, 0.0f}), true), "s",
                                      "s.wav", &err);
    ASSERT_TRUE(stereo) << err;
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_EQ(stereo->frames(), 2);
    EXPECT_FLOAT_EQ(stereo->sample(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(stereo->sample(0, 1), -0.5f);
    EXPECT_FLOAT_EQ(stereo->sample(1, 0), 1.0f);
}

TEST(AudioClips, BadWavFilesAreRefusedWithAClearReason) {
    std::string good_fmt = wav_bytes(1, 1, 8000, 16, pcm16({1, 2}));
    // Cuts one sample off the end while the data chunk's header still promises 4 bytes, so just 2
    // follow.
    std::string truncated = good_fmt.substr(0, good_fmt.size() - 2);
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format make 36, so the cut falls right
    // before "data".
    std::string no_data = good_fmt.substr(0, 36);  // RIFF header and fmt chunk only
    struct Case {
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"", "not a WAV file (no RIFF/WAVE header)"},
        {"OggS and then some bytes", "not a WAV file"},
        {wav_bytes(1, 1, 8000, 24, std::string(6, '\0')),
         "unsupported 24-bit PCM (use 16-bit PCM or 32-bit float)"},
        {wav_bytes(2, 1, 8000, 16, pcm16({1})), "unsupported sample format 2"},
        {wav_bytes(1, 6, 8000, 16, pcm16({1, 2, 3, 4, 5, 6})), "6 channels (use mono or stereo)"},
        {wav_bytes(3, 1, 8000, 64, std::string(8, '\0')), "unsupported 64-bit float"},
        {truncated, "the data chunk says 4 bytes but only 2 follow"},
        {no_data, "no data chunk"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(AudioClip::from_wav(c.bytes, "x", "sounds/x.wav", &err)) << c.says;
        // rfind with position 0 matches only at the very start, so this requires the message to
        // begin with the file's path.
        EXPECT_EQ(err.rfind("sounds/x.wav: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << "got: " << err << "\nwanted: " << c.says;
    }
}

TEST(AudioClips, TonesAreGeneratedFromADescription) {
    std::string err;
    auto desc = ToneDescription::parse("tone:440hz:0.25s:square:40%", &err);
    ASSERT_TRUE(desc) << err;
    auto tone = AudioClip::from_tone(*desc, "beep");
    EXPECT_EQ(tone->channels(), 1);
    EXPECT_EQ(tone->sample_rate(), AudioClip::kToneSampleRate);
    // 0.25 s at 44100 samples per second.
    EXPECT_EQ(tone->frames(), 11025);
    EXPECT_DOUBLE_EQ(tone->length(), 0.25);
    // A square wave at 40 %: +-0.4 once past the short fade-in, quiet at the very start.
    EXPECT_FLOAT_EQ(tone->sample(0, 0), 0.0f);
    // Sample 1000 may lie in the high or the low half of the square wave, so only its size is
    // compared.
    EXPECT_FLOAT_EQ(std::fabs(tone->sample(1000, 0)), 0.4f);
    float peak = 0;
    // Looks through the whole clip, so that a single sample louder than the asked 40 % would show
    // up.
    for (float s : tone->samples()) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.4f, 1e-6);

    // The other spellings: milliseconds, a slide, the object form; sine is the default wave.
    auto slide = ToneDescription::parse("tone:300ms:220-880hz", &err);
    ASSERT_TRUE(slide) << err;
    EXPECT_DOUBLE_EQ(slide->seconds, 0.3);
    EXPECT_DOUBLE_EQ(slide->frequency, 220);
    EXPECT_DOUBLE_EQ(slide->to_frequency, 880);
    EXPECT_EQ(slide->wave, ToneWave::Sine);
    auto v = parse_json(R"({"freq": 660, "seconds": 0.1, "wave": "triangle", "volume": 0.8})", "t", &err);
    auto obj = ToneDescription::from_value(*v, &err);
    ASSERT_TRUE(obj) << err;
    EXPECT_EQ(obj->wave, ToneWave::Triangle);
    // Without a slide the end frequency equals the start frequency, so the pitch stays level.
    EXPECT_DOUBLE_EQ(obj->to_frequency, 660);
    EXPECT_FLOAT_EQ(obj->volume, 0.8f);
    // The same description always gives the same samples (noise included).
    auto noise = ToneDescription::parse("tone:0.05s:noise", &err);
    ASSERT_TRUE(noise) << err;
    // Only the samples are compared, as the two clips have different names. Noise that drew new
    // random values for each clip would fail here.
    EXPECT_EQ(AudioClip::from_tone(*noise, "a")->samples(), AudioClip::from_tone(*noise, "b")->samples());
}

// Each text has one fault. Numbers are judged after their unit is applied, so 150% is reported as
// volume 1.5, and a length of exactly 0 is out of range while 10 s is allowed.
TEST(AudioClips, BadTonesSayWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"tone:440hz", "needs a length"},
        {"tone:0.2s", "needs a frequency"},
        {"tone:440hz:0.2s:wobble", "unknown part \"wobble\""},
        {"tone:440hz:0.2s:sine:square", "two waves"},
        {"tone:5hz:0.2s", "frequency 5 Hz is outside 20 to 20000 Hz"},
        {"tone:440hz:20s", "length 20 s is outside (0, 10] s"},
        {"tone:440hz:0.2s:150%", "volume 1.5 is outside 0 to 1"},
        {"tone:440-hz:0.2s", "bad frequency slide"},
        {"beep:440hz:0.2s", "a tone description starts with \"tone:\""},
    };
    for (auto [text, says] : cases) {
        std::string err;
        EXPECT_FALSE(ToneDescription::parse(text, &err)) << text;
        // The message must quote the whole description as well as the reason, so that the faulty
        // text can be found among many sounds.
        EXPECT_NE(err.find(fmt::format("tone \"{}\"", text)), std::string::npos) << err;
        EXPECT_NE(err.find(says), std::string::npos) << "got: " << err << "\nwanted: " << says;
    }
}

// A world with one source on "Lock", and a clip of 0.25 s that lasts fifteen frames. The source
// has no clip until a test gives it one.
struct AudioTest : ::testing::Test {
    World w;
    SceneObject& obj = w.create_object("Lock");
    AudioSource& source = obj.add_component<AudioSource>();
    AudioClipRef quarter = tone("tone:440hz:0.25s");

    // Static, so that tests outside this fixture can build their clips with it too. The
    // description also serves as the clip's name.
    static AudioClipRef tone(const char* text) {
        std::string err;
        auto desc = ToneDescription::parse(text, &err);
        EXPECT_TRUE(desc) << err;
        return AudioClip::from_tone(*desc, text);
    }
    // Frames until the source stops playing (up to a limit).
    int frames_until_quiet(int limit = 600) {
        // The source is asked after each step, so the result is the number of the frame that ended
        // the sound. The default limit of 600 frames is ten seconds, and -1 means it was still
        // playing then. A source that is quiet from the start gives 1, not 0.
        for (int i = 1; i <= limit; ++i) {
            w.step(kFrame);
            if (!source.is_playing()) return i;
        }
        return -1;
    }
};

struct PlayingCase {
    const char* what;
    float pitch;
    double time_scale;
    bool ignore_time_scale;
    int frames;  // of 1/60 s until it stops; -1: still playing after ten seconds
};

// The expected count is 0.25 s divided by pitch and by time scale, in frames, rounded up. Pitch 2
// needs 0.125 s or 7.5 frames, so the eighth frame ends it. At half the time scale it takes 0.5 s,
// which is 30 frames. With pitch 0 or a stopped clock the position does not move, and the sound
// never ends.
TEST_F(AudioTest, IsPlayingFollowsTheClipsLengthOnTheGamesClock) {
    const PlayingCase cases[] = {
        {"a quarter second is fifteen frames", 1, 1, false, 15},
        {"twice the pitch, half the time", 2, 1, false, 8},
        {"half the time scale, twice the time", 1, 0.5, false, 30},
        {"a paused game holds the sound", 1, 0, false, -1},
        {"unless the source ignores the time scale", 1, 0, true, 15},
        {"pitch 0 holds it", 0, 1, false, -1},
    };
    source.clip = quarter;
    for (const PlayingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases that hold the sound leave it playing, so each case begins with a stop.
        source.stop();
        source.pitch = c.pitch;
        source.ignore_time_scale = c.ignore_time_scale;
        w.time().set_time_scale(c.time_scale);
        source.play();
        // play() counts at once, before any frame has run.
        EXPECT_TRUE(source.is_playing());
        EXPECT_EQ(frames_until_quiet(), c.frames);
    }
}

// Game code starts sounds inside the frame; the clock starts at that frame's time all the same.
class StartsOnItsFirstFrame : public Component {
public:
    static constexpr const char* kTypeName = "TestAudioStarter";
    // Runs inside the world's step, so play() is called in the middle of a frame and not between
    // two frames as in the other tests.
    void on_first_frame() override { get_component<AudioSource>()->play(); }
};

TEST_F(AudioTest, ASoundStartedDuringAFrameLastsItsLengthFromThatFrame) {
    source.clip = quarter;
    obj.add_component<StartsOnItsFirstFrame>();
    w.step(kFrame);
    EXPECT_TRUE(source.is_playing());
    // The frame that started the sound adds nothing to its position. Otherwise the source would be
    // one frame ahead here and go quiet after 14 further frames.
    EXPECT_DOUBLE_EQ(source.time(), 0.0);
    EXPECT_EQ(frames_until_quiet(), 15);
}

TEST_F(AudioTest, LoopingStaysPlayingAndOneShotsCountUntilTheirOwnEnd) {
    source.clip = quarter;
    source.loop = true;
    source.play();
    run_frames(w, 100);
    EXPECT_TRUE(source.is_playing());
    // 100 frames are 1.667 s, which is six full rounds of 0.25 s and 0.167 s into the seventh.
    // time() gives the place within the clip, not the total played.
    EXPECT_NEAR(source.time(), std::fmod(100 * kFrame, 0.25), 1e-9);
    source.stop();
    EXPECT_FALSE(source.is_playing());

    // A one-shot alone keeps the source playing for its own length; play() restarts the clip.
    source.loop = false;
    // This tone lasts 30 frames. The source counts as playing although its own clip was not
    // started.
    source.play_one_shot(tone("tone:880hz:0.5s"), 0.5f);
    EXPECT_TRUE(source.is_playing());
    run_frames(w, 10);
    // Starts the source's clip next to the one-shot and does not cut the one-shot off.
    source.play();
    run_frames(w, 10);
    source.play();  // again from its start: 15 frames from here
    EXPECT_DOUBLE_EQ(source.time(), 0.0);
    run_frames(w, 10);  // the one-shot ends at frame 30
    // 10 + 10 + 10 frames have passed since the one-shot began, so it is over and only the clip's
    // voice is left. That voice was restarted 10 frames ago and has 5 of its 15 to go.
    EXPECT_EQ(w.system<AudioSystem>().voices().size(), 1u);
    EXPECT_EQ(frames_until_quiet(), 5);

    // stop() ends the one-shots too.
    source.play_one_shot(quarter);
    source.play();
    source.stop();
    EXPECT_FALSE(source.is_playing());
}

TEST_F(AudioTest, TheBackendSeesEveryVoiceWithItsPositionVolumeAndRate) {
    source.clip = quarter;
    source.volume = 0.5f;
    source.play();
    source.play_one_shot(tone("tone:220hz:1s"), 0.5f);
    run_frames(w, 3);
    // Casting to a reference throws if the world uses some other backend, so the test fails here
    // and does not read from the wrong type.
    auto& backend = dynamic_cast<NullAudioBackend&>(w.system<AudioSystem>().backend());
    ASSERT_EQ(backend.voices().size(), 2u);
    const AudioVoice& main = backend.voices()[0];
    const AudioVoice& shot = backend.voices()[1];
    EXPECT_EQ(main.clip, quarter);
    EXPECT_NEAR(main.position, 3 * kFrame, 1e-9);
    EXPECT_FLOAT_EQ(main.volume, 0.5f);
    // A one-shot's own volume is multiplied by the source's: 0.5 x 0.5.
    EXPECT_FLOAT_EQ(shot.volume, 0.25f);
    EXPECT_NE(main.id, shot.id);
    source.volume = 1;
    source.pitch = 1.5f;
    w.time().set_time_scale(0.5);
    run_frames(w, 1);
    // The voice is read from the backend again and not through the reference taken earlier, which
    // need not last from one frame to the next.
    EXPECT_FLOAT_EQ(backend.voices()[0].volume, 1.0f);  // volume and pitch follow the source
    // The rate joins pitch and time scale: 1.5 x 0.5 = 0.75. The position check below adds one
    // frame at that rate to the three played at normal speed.
    EXPECT_FLOAT_EQ(backend.voices()[0].rate, 0.75f);
    EXPECT_NEAR(backend.voices()[0].position, 3 * kFrame + 0.5 * kFrame * 1.5, 1e-9);

    // A source that goes away takes its sounds with it.
    w.destroy(obj);
    run_frames(w, 1);  // gone at the end of this frame ...
    EXPECT_EQ(backend.voices().size(), 2u);
    run_frames(w, 1);  // ... so the next frame has nothing to play
    EXPECT_TRUE(backend.voices().empty());
}

TEST(AudioSources, PlayOnAwakeAndClipsFromSceneData) {
    // Scene data names components by type, so the audio types must be registered before the scene
    // is loaded.
    register_audio_types();
    test::TempFolder dir;
    dir.write("sounds/beep.json", R"({"tone": {"freq": 880, "seconds": 0.1}})");
    // Five samples at 100 Hz make a clip of 0.05 s, the length expected below.
    dir.write("sounds/click.wav", wav_bytes(1, 1, 100, 16, pcm16({1, 2, 3, 4, 5})));
    dir.write("sounds/broken.wav", "this is no sound");
    WorldOptions wo;
    wo.assets_dir = dir.path.string();
    World w(wo);
    std::vector<std::string> errors;
    ASSERT_TRUE(w.scenes().load_file_now(dir.write("scenes/s.json", R"({"objects": [
        {"name": "A", "components": [{"type": "AudioSource", "clip": "sounds/beep.json", "volume": 0.5}]},
        {"name": "B", "components": [{"type": "AudioSource", "clip": "sounds/click.wav", "play_on_awake": false}]},
        {"name": "C", "components": [{"type": "AudioSource", "clip": "tone:440hz:0.05s:saw", "loop": true}]},
        {"name": "D", "components": [{"type": "AudioSource", "clip": {"tone": {"freq": 300, "seconds": 0.2}}}]}]})"),
                                         -1, &errors))
        << errors[0];
    auto* a = w.find("A")->get_component<AudioSource>();
    auto* b = w.find("B")->get_component<AudioSource>();
    auto* c = w.find("C")->get_component<AudioSource>();
    // The sounds start with the load itself, as no frame has run yet. B shows that play_on_awake
    // can turn this off.
    EXPECT_TRUE(a->is_playing());
    EXPECT_FALSE(b->is_playing());
    EXPECT_DOUBLE_EQ(b->clip->length(), 0.05);
    // The file gives no name, so the clip takes the file's name without folder and extension.
    EXPECT_EQ(a->clip->name(), "beep");
    run_frames(w, 12);  // 0.2 s: the beep is over, the looping saw goes on
    EXPECT_FALSE(a->is_playing());
    EXPECT_TRUE(c->is_playing());
    w.find("C")->set_active(false);
    // Switching the object off ends even a looping sound at once, without waiting for a frame.
    EXPECT_FALSE(c->is_playing());

    // Each first entry is raw JSON that is placed after "clip":, so strings bring their own quotes
    // and the last case is a bare number.
    const std::pair<const char*, const char*> bad[] = {
        {R"("sounds/broken.wav")", "broken.wav: not a WAV file"},
        {R"("sounds/missing.wav")", "missing.wav: cannot read the file"},
        {R"("sounds/beep.ogg")", "beep.ogg: unsupported sound file (use .wav, or .json with a tone)"},
        {R"("tone:440hz")", "tone \"tone:440hz\": needs a length"},
        {R"({"tone": {"freq": 440}})", "tone: needs \"seconds\""},
        {R"(7)", "expected a sound file path, a \"tone:...\" description or {\"tone\": {...}}"},
    };
    for (auto [clip, says] : bad) {
        // The list is shared by all rounds, and emptying it makes the count below speak for this
        // load alone.
        errors.clear();
        EXPECT_FALSE(w.scenes().load_file_now(
            dir.write(
                "scenes/bad.json",
                fmt::format(
                    R"({{"objects": [{{"name": "S", "components": [{{"type": "AudioSource", "clip": {}}}]}}]}})",
                    clip)),
            -1, &errors));
        ASSERT_EQ(errors.size(), 1u) << clip;
        EXPECT_NE(errors[0].find("bad.json: object \"S\": component AudioSource: field \"clip\": "),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(says), std::string::npos) << errors[0];
    }
}

TEST(AudioMixer, MixesVoicesAtTheirPositionVolumeAndRate) {
    // A clip of a constant 0.5 (left) and -0.5 (right), four frames at 4 Hz: one second long.
    auto clip = std::make_shared<AudioClip>(
        "dc", 2, 4, std::vector<float>{0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f});
    AudioVoice v;
    v.clip = clip;
    v.volume = 0.5f;
    // 0.5 s at 4 Hz is frame 2, so frames 2 and 3 are mixed at 0.5 x 0.5 = 0.25 and the other two
    // frames of the output stay 0.
    v.position = 0.5;  // two frames left
    std::vector<float> out(2 * 4, 0.0f);
    mix_voices({v}, out.data(), 4, 4);
    EXPECT_EQ(out, (std::vector<float>{0.25f, -0.25f, 0.25f, -0.25f, 0, 0, 0, 0}));  // quiet after its end

    v.loop = true;
    v.rate = 2;  // twice as fast, and round again
    std::vector<float> looped(2 * 4, 0.0f);
    // The same voice twice: two signals of 0.25 add up to 0.5. At double rate the clip's end is
    // reached after one output frame, so any gap where it wraps round would show as a quieter
    // sample.
    mix_voices({v, v}, looped.data(), 4, 4);
    for (size_t i = 0; i < looped.size(); ++i) EXPECT_FLOAT_EQ(looped[i], i % 2 ? -0.5f : 0.5f) << i;
}

TEST(AudioDistance, VolumeFallsWithDistanceAndPanFollowsTheSide) {
    using R = AudioRolloff;
    // The listener sits at the origin with its right side along x, so a source's x alone decides
    // left or right.
    const Vec3 ears(0, 0, 0), right(1, 0, 0);
    struct Case {
        const char* what;
        SpatialSettings settings;
        Vec3 source;
        float volume, pan;
    };
    // Settings are blend, min_distance, max_distance and rolloff. Logarithmic is min / distance,
    // held at max: 1/4 at four metres, 1/50 from fifty on. Linear falls from 1 at min to 0 at max:
    // at 6 between 1 and 11 it is 0.5. Pan is the sideways share of the direction, so (3, 0, 3)
    // gives 3 / 4.243 = 0.707. The blend mixes both with plain 2D: half of 1 and 0.5 is 0.75, and
    // half of pan 1 is 0.5.
    const Case cases[] = {
        {"a 2D source ignores distance", {0, 1, 50, R::Logarithmic}, {0, 0, 100}, 1, 0},
        {"inside min_distance", {1, 1, 50, R::Logarithmic}, {0, 0, 0.5f}, 1, 0},
        {"twice min_distance: half", {1, 1, 50, R::Logarithmic}, {0, 0, 2}, 0.5f, 0},
        {"four times: a quarter", {1, 1, 50, R::Logarithmic}, {0, 0, 4}, 0.25f, 0},
        {"past max_distance it stops falling", {1, 1, 50, R::Logarithmic}, {0, 0, 100}, 1 / 50.0f, 0},
        {"linear, halfway", {1, 1, 11, R::Linear}, {0, 0, 6}, 0.5f, 0},
        {"linear, at max_distance: silent", {1, 1, 11, R::Linear}, {0, 0, 11}, 0, 0},
        {"linear, beyond: silent", {1, 1, 11, R::Linear}, {0, 0, 40}, 0, 0},
        {"half placed: halfway to the 3D volume", {0.5f, 1, 50, R::Logarithmic}, {0, 0, 2}, 0.75f, 0},
        {"on the right", {1, 1, 50, R::Logarithmic}, {4, 0, 0}, 0.25f, 1},
        {"on the left", {1, 1, 50, R::Logarithmic}, {-2, 0, 0}, 0.5f, -1},
        {"ahead and to the right", {1, 10, 50, R::Logarithmic}, {3, 0, 3}, 1, 0.70710677f},
        {"half placed, on the right", {0.5f, 10, 50, R::Logarithmic}, {3, 0, 0}, 1, 0.5f},
        {"at the listener: from the middle", {1, 1, 50, R::Logarithmic}, {0, 0, 0}, 1, 0},
        {"max below min: no fall beyond min", {1, 2, 1, R::Logarithmic}, {0, 0, 10}, 1, 0},
        {"a negative min is taken as 0.01 m", {1, -5, 50, R::Logarithmic}, {0, 0, 1}, 0.01f, 0},
        {"a blend that is no number plays 2D", {NAN, 1, 50, R::Logarithmic}, {0, 0, 10}, 1, 0},
    };
    for (const Case& c : cases) {
        const SpatialGain g = spatial_gain(c.settings, c.source, ears, right);
        EXPECT_NEAR(g.volume, c.volume, 1e-5) << c.what;
        EXPECT_NEAR(g.pan, c.pan, 1e-5) << c.what;
    }
}

// The voices the backend gets from sources placed in a world with a listener on a camera.
TEST(AudioDistance, VoicesFollowTheSourceAndTheListenerThatHears) {
    World w;
    auto& backend_ref = dynamic_cast<NullAudioBackend&>(w.system<AudioSystem>().backend());
    SceneObject& ears = w.create_object("Camera");
    ears.add_component<AudioListener>();
    SceneObject& sea = w.create_object("Sea");
    sea.transform().set_position({4, 0, 0});
    AudioSource& surf = sea.add_component<AudioSource>();
    // Fully placed in space. At blend 0 the position would have no effect on volume or pan.
    surf.spatial_blend = 1;
    surf.loop = true;
    surf.clip = AudioTest::tone("tone:200hz:1s");
    surf.play();
    run_frames(w, 1);
    ASSERT_EQ(backend_ref.voices().size(), 1u);
    // Four metres away with the source's default distances gives 1/4, and the sea lies exactly to
    // the right.
    EXPECT_FLOAT_EQ(backend_ref.voices()[0].volume, 0.25f);
    EXPECT_FLOAT_EQ(backend_ref.voices()[0].pan, 1.0f);

    // The listener turns round: the sea is on its left now.
    ears.transform().set_local_euler_angles({0, 180, 0});
    run_frames(w, 1);
    // After a half turn the listener's right side points to -x. The rotation brings small rounding
    // errors, hence the tolerance.
    EXPECT_NEAR(backend_ref.voices()[0].pan, -1.0f, 1e-5);
    // The source comes nearer.
    sea.transform().set_position({2, 0, 0});
    run_frames(w, 1);
    EXPECT_FLOAT_EQ(backend_ref.voices()[0].volume, 0.5f);

    // A second listener far away hears now; when it goes, the first hears again; with none at
    // all the source plays as if at the listener.
    SceneObject& far = w.create_object("FarCamera");
    far.transform().set_position({2, 0, 20});
    far.add_component<AudioListener>();
    run_frames(w, 1);
    // The second listener stands at the same x and 20 m further along z, so the volume is 1/20.
    // The first listener, at 2 m, would give 0.5.
    EXPECT_FLOAT_EQ(backend_ref.voices()[0].volume, 0.05f);
    w.destroy(far);
    // A destroyed object is still there until its frame ends, so only the second frame is heard by
    // the first listener.
    run_frames(w, 2);
    EXPECT_FLOAT_EQ(backend_ref.voices()[0].volume, 0.5f);
    // A listener on an inactive object does not hear, which leaves none. The source then plays at
    // full volume from the middle, although its blend is still 1.
    ears.set_active(false);
    run_frames(w, 1);
    EXPECT_FLOAT_EQ(backend_ref.voices()[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(backend_ref.voices()[0].pan, 0.0f);
}

TEST(AudioMixer, PanTurnsTheFarSideDownAndKeepsTheNearSide) {
    auto clip = std::make_shared<AudioClip>("dc", 1, 4, std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f});
    const std::pair<float, std::array<float, 2>> cases[] = {
        {0, {0.5f, 0.5f}}, {1, {0, 0.5f}}, {-1, {0.5f, 0}}, {0.5f, {0.25f, 0.5f}}, {-0.25f, {0.5f, 0.375f}}};
    // Only the side away from the pan is lowered, by the size of the pan. Pan 0.5 halves the left
    // side to 0.25, and pan -0.25 takes the right side to 0.5 x 0.75 = 0.375. The near side stays
    // at 0.5 and is not raised.
    for (auto [pan, expected] : cases) {
        AudioVoice v;
        v.clip = clip;
        v.pan = pan;
        std::vector<float> out(2, 0.0f);
        mix_voices({v}, out.data(), 1, 4);
        EXPECT_FLOAT_EQ(out[0], expected[0]) << "pan " << pan;
        EXPECT_FLOAT_EQ(out[1], expected[1]) << "pan " << pan;
    }
}

TEST(AudioDistance, SourcesReadTheirPlacingFromSceneData) {
    register_audio_types();
    test::TempFolder dir;
    WorldOptions wo;
    wo.assets_dir = dir.path.string();
    World w(wo);
    std::vector<std::string> errors;
    // The clip is null on purpose: a source without a sound is valid scene data, and its other
    // fields are still read.
    ASSERT_TRUE(w.scenes().load_file_now(dir.write("scenes/s.json", R"({"objects": [
        {"name": "Ears", "components": [{"type": "AudioListener"}]},
        {"name": "Surf", "components": [{"type": "AudioSource", "clip": null, "spatial_blend": 1,
         "min_distance": 3, "max_distance": 80, "rolloff": "Linear"}]}]})"),
                                         -1, &errors))
        << errors[0];
    auto* surf = w.find("Surf")->get_component<AudioSource>();
    EXPECT_FLOAT_EQ(surf->spatial_blend, 1);
    EXPECT_FLOAT_EQ(surf->min_distance, 3);
    EXPECT_FLOAT_EQ(surf->max_distance, 80);
    EXPECT_EQ(surf->rolloff, AudioRolloff::Linear);
    // The listener is known right after the load, before the first frame.
    EXPECT_EQ(w.system<AudioSystem>().listener(), w.find("Ears")->get_component<AudioListener>());

    errors.clear();
    EXPECT_FALSE(w.scenes().load_file_now(dir.write("scenes/bad.json", R"({"objects": [
        {"name": "Surf", "components": [{"type": "AudioSource", "rolloff": "Steep"}]}]})"),
                                          -1, &errors));
    ASSERT_EQ(errors.size(), 1u);
    // An unknown rolloff refuses the scene and does not fall back to a default, and the message
    // leads to the object, component and field.
    EXPECT_NE(errors[0].find("object \"Surf\": component AudioSource: field \"rolloff\""), std::string::npos)
        << errors[0];
}

TEST(AudioEvents, PlaySoundByNumberCuesThatSoundAndAWrongNumberIsNamedOnce) {
    World w;
    SceneObject& guard = w.create_object("Guard");
    AudioSource& voice = guard.add_component<AudioSource>();
    voice.play_on_awake = false;
    AudioEvents& cues = guard.add_component<AudioEvents>();
    cues.sounds = {AudioTest::tone("tone:300hz:0.5s"), AudioTest::tone("tone:600hz:0.5s")};
    cues.volume = 0.5f;
    // Numbers count from 0, so 1 is the second sound. The message reaches AudioEvents by its
    // operation name, just as an event in a clip would.
    guard.send_message("PlaySound", Arg(1));
    auto voices = w.system<AudioSystem>().voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip, cues.sounds[1]);
    // The source's volume was left alone, so the 0.5 comes from the cue component.
    EXPECT_FLOAT_EQ(voices[0].volume, 0.5f);

    LogCapture log;
    // Two sounds have the numbers 0 and 1, so 2 is the first one past the end. It is sent twice to
    // show that the second time adds neither a voice nor another message.
    guard.send_message("PlaySound", Arg(2));
    guard.send_message("PlaySound", Arg(2));
    EXPECT_EQ(w.system<AudioSystem>().voices().size(), 1u);
    int said = 0;
    for (const LogLine& l : log.lines())
        said += l.message == R"(AudioEvents on "Guard": no sound 2 (it has 2))";
    EXPECT_EQ(said, 1) << "the same fault is said once";
}

}  // namespace
}  // namespace si
