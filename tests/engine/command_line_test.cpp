// The command line read against a table of options: flags, values in both spellings, aliases,
// and a refusal that names the argument for everything else.
#include "engine/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::CommandLineArgument;
using engine::CommandLineOption;

namespace {

constexpr CommandLineOption kOptions[] = {
    {"--help", "", "-h"},
    {"--mute", ""},
    {"--seed", "a number"},
    {"--data-dir", "a directory"},
};

// The arguments after the program's name, parsed: "name=value" per option, or the refusal.
std::variant<std::vector<std::string>, std::string> parse(std::vector<const char*> args) {
  args.insert(args.begin(), "program");
  auto parsed = engine::parseCommandLine(static_cast<int>(args.size()), args.data(), kOptions);
  if (auto* refused = std::get_if<std::string>(&parsed)) return *refused;
  std::vector<std::string> given;
  for (const CommandLineArgument& a : std::get<std::vector<CommandLineArgument>>(parsed))
    given.push_back(std::string(a.name) + "=" + a.value);
  return given;
}

}  // namespace

TEST(CommandLineTest, ReadsFlagsAndValuesInOrder) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> given;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--mute"}, {"--mute="}},
      {{"-h"}, {"--help="}},
      {{"--seed", "42", "--mute"}, {"--seed=42", "--mute="}},
      {{"--seed=42"}, {"--seed=42"}},
      // Only the first '=' splits; the value keeps the rest, as a value of its own does.
      {{"--data-dir=/tmp/a=b"}, {"--data-dir=/tmp/a=b"}},
      {{"--data-dir", "x=y"}, {"--data-dir=x=y"}},
      // A value is taken as it stands, even when it looks like an option.
      {{"--data-dir", "--mute"}, {"--data-dir=--mute"}},
      // Repeats are kept; the program decides (the last one wins for ninefold).
      {{"--seed", "1", "--seed=2"}, {"--seed=1", "--seed=2"}},
  };
  for (const Case& c : cases) {
    auto parsed = parse(c.args);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<std::vector<std::string>>(parsed), c.given) << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(CommandLineTest, RefusesWithAMessageNamingTheArgument) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frob=1"}, "unknown option '--frob'"},
      {{"--mute", "-x"}, "unknown option '-x'"},
      {{"--Mute"}, "unknown option '--Mute'"},
      {{"save.txt"}, "unexpected argument 'save.txt'"},
      {{""}, "unexpected argument ''"},
      {{"--seed"}, "--seed needs a number"},
      {{"--mute", "--data-dir"}, "--data-dir needs a directory"},
      {{"--seed="}, "--seed needs a number"},
      {{"--seed", ""}, "--seed needs a number"},
      {{"--mute=yes"}, "--mute takes no value"},
      {{"-h=1"}, "unknown option '-h=1'"},  // '=' splits long names only
  };
  for (const Case& c : cases) {
    auto parsed = parse(c.args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.args[0];
    EXPECT_EQ(std::get<std::string>(parsed), c.message);
  }
}
