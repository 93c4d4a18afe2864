// The settings store opened on any settings.json. A file that is a JSON object opens with its
// booleans, integers and strings, is left as it is, and flushes to a file that opens to the same
// values; any other file is kept aside whole, byte for byte (a second one beside the first), and
// the store starts empty.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/store.h"
#include "fuzz/fuzz_check.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileName = "settings.json";

// A memory-backed folder when there is one: every flush fsyncs.
fs::path scratchDir() {
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("ninefold-fuzz-store-" + std::to_string(::getpid()));
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

// The copies kept aside, whatever their numbering.
std::vector<fs::path> keptAside(const fs::path& dir) {
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != kFileName && name.starts_with(std::string(kFileName) + ".bad")) copies.push_back(entry.path());
  }
  return copies;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path dir = scratchDir();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / kFileName;
  writeFile(file, input);

  engine::Store store;
  store.open(dir.string() + "/");
  const nlohmann::json doc = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
  const bool readable = !doc.is_discarded() && doc.is_object();

  if (readable) {
    FUZZ_CHECK(keptAside(dir).empty());
    FUZZ_CHECK(readFile(file) == input);
    for (const auto& [key, value] : store.values()) {
      FUZZ_CHECK(doc.contains(key));
      const nlohmann::json& source = doc.at(key);
      FUZZ_CHECK(source.is_boolean() == std::holds_alternative<bool>(value));
      FUZZ_CHECK(source.is_number_integer() == std::holds_alternative<int>(value));
      FUZZ_CHECK(source.is_string() == std::holds_alternative<std::string>(value));
      if (const auto* s = std::get_if<std::string>(&value)) FUZZ_CHECK(*s == source.get_ref<const std::string&>());
      if (const auto* b = std::get_if<bool>(&value)) FUZZ_CHECK(*b == source.get<bool>());
      if (const auto* i = std::get_if<int>(&value); i && source.is_number_unsigned())
        FUZZ_CHECK(source.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX) || *i == source.get<int>());
      else if (i)
        FUZZ_CHECK(source.get<std::int64_t>() < INT_MIN || source.get<std::int64_t>() > INT_MAX ||
                   *i == source.get<int>());
    }
    for (const auto& [key, value] : doc.items())
      if (value.is_boolean() || value.is_number_integer() || value.is_string()) FUZZ_CHECK(store.hasKey(key));
  } else {
    const std::vector<fs::path> copies = keptAside(dir);
    FUZZ_CHECK(copies.size() == 1);
    FUZZ_CHECK(readFile(copies.front()) == input);
    FUZZ_CHECK(store.values().empty());
    // A second bad file is kept beside the first, not over it.
    writeFile(file, input);
    engine::Store again;
    again.open(dir.string() + "/");
    const std::vector<fs::path> both = keptAside(dir);
    FUZZ_CHECK(both.size() == 2);
    for (const fs::path& copy : both) FUZZ_CHECK(readFile(copy) == input);
  }

  // What the store writes, it reads back the same, and never as a file to keep aside.
  FUZZ_CHECK(store.flush());
  const std::size_t asideBefore = keptAside(dir).size();
  engine::Store reopened;
  reopened.open(dir.string() + "/");
  FUZZ_CHECK(reopened.values() == store.values());
  FUZZ_CHECK(keptAside(dir).size() == asideBefore);
  return 0;
}
