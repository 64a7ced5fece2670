// si-soundgen: writes the game's generated sounds as WAV files.
//
//   si-soundgen --out assets/sounds/generated [--seed N]   every sound, as <name>.wav
//   si-soundgen --list                                     what it makes
//
// The committed files were made with the default seed; a test checks that they still come out
// byte for byte, so after changing a recipe run this again and commit the new files.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/soundgen/sounds.h"
#include "tools/soundgen/wav_writer.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr, "si-soundgen: %s\nusage: si-soundgen --out DIR [--seed N] | --list\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace si::soundgen;
    std::filesystem::path out;
    uint64_t seed = kDefaultSeed;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list") {
            list = true;
        } else if (a == "--out" || a == "--seed") {
            if (i + 1 >= argc) return usage((a + " needs a value").c_str());
            const std::string v = argv[++i];
            if (a == "--out") {
                out = v;
            } else {
                char* end = nullptr;
                errno = 0;
                seed = std::strtoull(v.c_str(), &end, 10);
                if (v.empty() || v[0] == '-' || *end != '\0' || errno == ERANGE)
                    return usage(
                        ("--seed: expected a whole number from 0 to 2^64-1, got \"" + v + "\"").c_str());
            }
        } else {
            return usage(("unknown option \"" + a + "\"").c_str());
        }
    }
    if (list) {
        for (const SoundInfo& s : sound_list())
            std::printf("%-16s %s%s\n", std::string(s.name).c_str(), std::string(s.what).c_str(),
                        s.loops ? " (loops)" : "");
        return 0;
    }
    if (out.empty()) return usage("--out DIR is needed");
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "si-soundgen: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    for (const SoundInfo& s : sound_list()) {
        const std::filesystem::path file = out / (std::string(s.name) + ".wav");
        const std::string bytes = wav_file(make_sound(s.name, seed), kSampleRate);
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        f.close();
        if (!f) {
            std::fprintf(stderr, "si-soundgen: cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
    }
    return 0;
}
