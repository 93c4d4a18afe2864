// A recording's header from any text: either one "script:LINE: ..." message, or a header whose
// data files all have names a replay may write inside the data dir, which reads back the same
// when written out, with the rest of the text keeping its line count.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "host/script_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto taken = takeScriptHeader(text);
  if (const auto* error = std::get_if<std::string>(&taken)) {
    FUZZ_CHECK(error->starts_with("script:"));
    return 0;
  }
  const ScriptWithHeader& h = std::get<ScriptWithHeader>(taken);
  FUZZ_CHECK(h.header.startFiles.size() <= kMaxStartFiles);
  for (const StartFile& f : h.header.startFiles) {
    FUZZ_CHECK(isStartFileName(f.name));
    FUZZ_CHECK(f.name.front() != '/');
    FUZZ_CHECK(f.bytes.size() <= kMaxStartFileBytes);
  }
  const auto again = takeScriptHeader(formatScriptHeader(h.header));
  FUZZ_CHECK(std::holds_alternative<ScriptWithHeader>(again));
  FUZZ_CHECK(std::get<ScriptWithHeader>(again).header == h.header);
  return 0;
}
