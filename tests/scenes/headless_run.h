#pragma once
// Runs `ninefold --headless` on a script in a fresh data directory and reads back its state dump.
// Settings and saved games can be planted in the data directory before the run.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

class HeadlessRun {
 public:
  HeadlessRun() {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("ninefold-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
  }
  ~HeadlessRun() {
    if (!std::getenv("NINEFOLD_KEEP_TEST_DIRS")) std::filesystem::remove_all(dir_);
  }

  std::string dataDir() const { return (dir_ / "data").string() + "/"; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Plants settings.json (a JSON object of stored keys).
  void writeSettings(const nlohmann::json& settings) const {
    std::ofstream(dataDir() + "settings.json") << settings.dump();
  }
  // Plants the saved game file (its name starts with a backslash).
  void writeSaveFile(const std::string& bytes) const {
    std::ofstream(dataDir() + "\\ada13.p", std::ios::binary) << bytes;
  }
  nlohmann::json readSettings() const {
    std::ifstream in(dataDir() + "settings.json");
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
  }

  // Runs the script; returns the exit status. The dump at exit is in lastDump().
  int run(const std::string& script, const std::string& extraArgs = "--screen 540x960", unsigned seed = 1) {
    std::ofstream(path("script.txt")) << script;
    std::ostringstream cmd;
    cmd << prefix_ << NINEFOLD_BINARY << " --headless --mute --seed " << seed << " --data-dir '" << dataDir()
        << "' --assets '" << NINEFOLD_TEST_ASSETS << "' --script '" << path("script.txt") << "' --dump-state '"
        << path("dump.json") << "' " << extraArgs << " 2>'" << path("stderr.txt") << "'";
    std::filesystem::remove(path("dump.json"));
    int status = std::system(cmd.str().c_str());
    std::ifstream in(path("dump.json"));
    dump_ = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A recorded session, replayed from what its header gives: no seed or frame of the test's own.
  // `extraArgs` may name a mode of the game (--daily).
  int replay(const std::string& script, const std::string& extraArgs = "") {
    std::ofstream(path("script.txt")) << script;
    std::ostringstream cmd;
    cmd << prefix_ << NINEFOLD_BINARY << " --headless --mute --data-dir '" << dataDir() << "' --assets '"
        << NINEFOLD_TEST_ASSETS << "' --script '" << path("script.txt") << "' --dump-state '" << path("dump.json")
        << "' " << extraArgs << " 2>'" << path("stderr.txt") << "'";
    std::filesystem::remove(path("dump.json"));
    int status = std::system(cmd.str().c_str());
    std::ifstream in(path("dump.json"));
    dump_ = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const nlohmann::json& lastDump() const { return dump_; }
  // Shell text put before the command, e.g. "ulimit -f 8; exec timeout 30 ".
  void setCommandPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  // A dump written by the script's own `dump FILE` line.
  nlohmann::json readDump(const std::string& name) const {
    std::ifstream in(path(name));
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  }
  std::string stderrText() const {
    std::ifstream in(path("stderr.txt"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path dir_;
  nlohmann::json dump_;
  std::string prefix_;
};
