#include "cli/cli_args.h"

#include <gtest/gtest.h>

namespace vek::cli {
namespace {

using Args = std::vector<std::string>;

TEST(CliArgs, HelpWhereverItIsAsked) {
  for (const Args& args : {Args{}, Args{"--help"}, Args{"-h"}, Args{"help"}, Args{"calc", "-h"},
                           Args{"save", "--help", "x"}, Args{"frob", "--help"}}) {
    CliOptions o;
    std::string error;
    ASSERT_TRUE(ParseCliArgs(args, o, error)) << error;
    EXPECT_EQ(o.command, CliCommand::kHelp);
  }
  EXPECT_NE(UsageText().find("vek-cli calc [DESIGN.vek] [--set NAME=VALUE]... [--json]"), std::string::npos);
  EXPECT_NE(UsageText().find("vek-cli save OUT.vek [DESIGN.vek]"), std::string::npos);
  // Every command that takes --json says so (spice-parse and spice-run were left out).
  EXPECT_NE(UsageText().find("--json            calc, bode-import, spice-parse and spice-run: print JSON"),
            std::string::npos);
}

TEST(CliArgs, AcceptsTheDocumentedForms) {
  struct Row {
    Args args;
    CliCommand command;
    std::optional<std::string> design;
    std::string output;
    std::vector<std::pair<std::string, std::string>> sets;
    bool json;
  };
  const Row rows[] = {
      {{"calc"}, CliCommand::kCalc, std::nullopt, "", {}, false},
      {{"calc", "--json"}, CliCommand::kCalc, std::nullopt, "", {}, true},
      {{"calc", "d.vek", "--set", "Vout=5", "--set=fs=200k", "--json"},
       CliCommand::kCalc,
       "d.vek",
       "",
       {{"Vout", "5"}, {"fs", "200k"}},
       true},
      {{"calc", "--set", "Vout=-1", "d.vek"}, CliCommand::kCalc, "d.vek", "", {{"Vout", "-1"}}, false},
      {{"calc", "--set", "Vout=a=b"}, CliCommand::kCalc, std::nullopt, "", {{"Vout", "a=b"}}, false},
      {{"calc", "--set", "Vout="}, CliCommand::kCalc, std::nullopt, "", {{"Vout", ""}}, false},
      {{"calc", "--", "-odd.vek"}, CliCommand::kCalc, "-odd.vek", "", {}, false},
      {{"calc", "-"}, CliCommand::kCalc, "-", "", {}, false},
      {{"calc", ""}, CliCommand::kCalc, "", "", {}, false},  // an empty name is a file to fail on, not "new"
      {{"save", "out.vek"}, CliCommand::kSave, std::nullopt, "out.vek", {}, false},
      {{"save", "out.vek", "in.vek", "--set", "top=1"}, CliCommand::kSave, "in.vek", "out.vek", {{"top", "1"}}, false},
  };
  for (const Row& r : rows) {
    CliOptions o;
    std::string error;
    ASSERT_TRUE(ParseCliArgs(r.args, o, error)) << error;
    EXPECT_EQ(o.command, r.command);
    EXPECT_EQ(o.designPath, r.design);
    EXPECT_EQ(o.outputPath, r.output);
    EXPECT_EQ(o.json, r.json);
    ASSERT_EQ(o.sets.size(), r.sets.size());
    for (std::size_t i = 0; i < r.sets.size(); ++i) {
      EXPECT_EQ(o.sets[i].name, r.sets[i].first);
      EXPECT_EQ(o.sets[i].value, r.sets[i].second);
    }
  }
}

TEST(CliArgs, UsageErrorsNameTheProblemOnOneLine) {
  struct Row {
    Args args;
    std::string expected;
  };
  const Row rows[] = {
      {{"frob"}, "unknown command 'frob'"},
      {{"--json"}, "unknown command '--json'"},
      {{"calc", "--frob"}, "unknown option '--frob' for calc"},
      {{"save", "o.vek", "--json"}, "unknown option '--json' for save"},
      {{"calc", "--set"}, "--set needs an argument NAME=VALUE"},
      {{"calc", "--set", "Vout"}, "--set expects NAME=VALUE, got 'Vout'"},
      {{"calc", "--set", "=5"}, "symbol name is missing in '=5'"},
      {{"calc", "a.vek", "b.vek"}, "unexpected argument 'b.vek'"},
      {{"save"}, "save needs the output file"},
      {{"save", "o.vek", "a.vek", "b.vek"}, "unexpected argument 'b.vek'"},
      {{"bad\ncmd"}, "unknown command 'bad?cmd'"},
  };
  for (const Row& r : rows) {
    CliOptions o;
    std::string error;
    EXPECT_FALSE(ParseCliArgs(r.args, o, error)) << r.expected;
    EXPECT_NE(error.find(r.expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vek::cli
