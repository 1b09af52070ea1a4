#include "shell/app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CAppCommandLineInfo Parse(std::vector<std::string> args) {
  std::vector<char*> argv = {const_cast<char*>("dravelin")};
  for (auto& a : args) argv.push_back(a.data());
  CAppCommandLineInfo info;
  info.ParseArguments(static_cast<int>(argv.size()), argv.data());
  return info;
}

TEST(CommandLineTest, FlagsValuesAndTheDocument) {
  struct Case {
    std::vector<std::string> args;
    std::string flag;
    bool given;
    std::string value;
    std::string document;
  };
  const Case cases[] = {
      {{"-pref", "/tmp/p.dat"}, "pref", true, "/tmp/p.dat", ""},  // consumed: not a document
      {{"-t", "tools", "a.dvl"}, "t", true, "tools", "a.dvl"},
      {{"-ma"}, "ma", true, "TRUE", ""},
      {{"-md", "b.dvl"}, "md", true, "b.dvl", "b.dvl"},        // another flag's value is also the document
      {{"/home/x/c.dvl"}, "home/x/c.dvl", false, "", "/home/x/c.dvl"},  // a path, not a flag
      {{"-MA"}, "ma", false, "", ""},                          // case-sensitive
      {{"--pref", "q.dat"}, "pref", true, "q.dat", ""},
      {{"-ma", "tri.dvl"}, "ma", true, "tri.dvl", "tri.dvl"},  // the value of "ma", and still the document
      {{"-Embedding", "e.dvl"}, "Embedding", true, "e.dvl", "e.dvl"},  // no server mode: a flag like any other
  };
  for (const Case& c : cases) {
    CAppCommandLineInfo info = Parse(c.args);
    std::string value;
    EXPECT_EQ(info.GetOption(c.flag, &value), c.given) << c.args[0];
    if (c.given) {
      EXPECT_EQ(value, c.value) << c.args[0];
    }
    EXPECT_EQ(info.FileName(), c.document) << c.args[0];
  }
}

TEST(CommandLineTest, APathFlagWithoutItsValueHasNone) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> missing;
    bool toolFolder;
  };
  const Case cases[] = {
      {{"-t"}, {"t"}, false},                  // last: no value, not "TRUE" as a path
      {{"-pref", "-ma"}, {"pref"}, false},     // another flag follows
      {{"-t", "/a", "-pref"}, {"pref"}, true},
      {{"-t", "/a"}, {}, true},
  };
  for (const Case& c : cases) {
    CAppCommandLineInfo info = Parse(c.args);
    std::string value;
    EXPECT_EQ(info.FlagsWithoutValue(), c.missing) << c.args[0];
    EXPECT_EQ(info.GetValue("t", &value), c.toolFolder) << c.args[0];
    EXPECT_FALSE(info.GetValue("pref", &value) && value == "TRUE");
  }
}

}  // namespace
