#pragma once
// End-to-end helpers: run the real `silent-isle` binary in a temporary folder and read its trace.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace si::test {

struct TempFolder {
    std::filesystem::path path;
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path write(const std::string& name, const std::string& text) const;
};

struct GameRun {
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs SI_BINARY with the arguments (no shell), waiting for it to end.
GameRun run_game(const std::vector<std::string>& args, const std::filesystem::path& work_dir);

// Every line of a JSON Lines trace file.
std::vector<nlohmann::json> read_trace(const std::filesystem::path& file);

// Events of one kind ("ev") whose fields include the given ones.
std::vector<nlohmann::json> events(const std::vector<nlohmann::json>& trace, const std::string& ev,
                                   const nlohmann::json& having = nlohmann::json::object());

std::string assets_dir();

}  // namespace si::test
