#pragma once
// A program's command line read against the table of options it takes. An option is a flag or
// takes one value, given as "--name value" or "--name=value". Every argument is an option: an
// unknown one, a value left out or empty, and a value given to a flag are refused with a
// message that names the argument. What a value means is the program's to check.
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

struct CommandLineOption {
  std::string_view name;        // "--seed"
  std::string_view value;       // what the value is, for "--seed needs a number"; empty: a flag
  std::string_view alias = {};  // another spelling of the same option ("-h"), if any
};

// One option as given, in the order of the command line.
struct CommandLineArgument {
  std::string_view name;  // the table's name, also when the alias was given
  std::string value;      // empty for a flag
};

// The options given (argv[0] is the program), or why they were refused.
std::variant<std::vector<CommandLineArgument>, std::string> parseCommandLine(
    int argc, const char* const* argv, std::span<const CommandLineOption> options);

}  // namespace engine
