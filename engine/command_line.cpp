/*
 * Reads argv once from left to right, looks option names up in the caller's table and collects the
 * matches in the order given. The first argument that cannot be accepted ends the walk. The result
 * then holds a message in place of the list, so options read before it are dropped.
 */
#include "engine/command_line.h"

namespace engine {

namespace {
const CommandLineOption* find(std::span<const CommandLineOption> options, std::string_view name) {
  for (const CommandLineOption& o : options)
    if (name == o.name || (!o.alias.empty() && name == o.alias)) return &o;
  return nullptr;
}
}  // namespace

std::variant<std::vector<CommandLineArgument>, std::string> parseCommandLine(
    int argc, const char* const* argv, std::span<const CommandLineOption> options) {
  std::vector<CommandLineArgument> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // "--name=value" only for long names; a value of its own may hold '=' as it likes.
    const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const CommandLineOption* option = find(options, name);
    if (!option) {
      if (arg.empty() || arg[0] != '-') return "unexpected argument '" + std::string(arg) + "'";
      return "unknown option '" + std::string(name) + "'";
    }
    CommandLineArgument out{option->name, {}};
    if (option->value.empty()) {
      if (equals != std::string_view::npos) return std::string(option->name) + " takes no value";
    } else {
      if (equals != std::string_view::npos) {
        out.value = arg.substr(equals + 1);
      } else if (i + 1 < argc) {
        // The next argument becomes the value whatever it looks like, so "--seed -5" gives "-5";
        // moving i keeps the loop from reading it again as an option.
        out.value = argv[++i];
      }
      if (out.value.empty()) return std::string(option->name) + " needs " + std::string(option->value);
    }
    given.push_back(std::move(out));
  }
  return given;
}

}  // namespace engine
