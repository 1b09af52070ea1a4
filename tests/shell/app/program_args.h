// The program's command line for the application tests: the arguments after
// the program's name, kept alive with the argv array CSketchApp reads.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramArgs {
  explicit ProgramArgs(std::vector<std::string> list) : strings(std::move(list)) {
    strings.insert(strings.begin(), "shell_app_tests");
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(strings.size());
  }
  std::vector<std::string> strings;
  std::vector<char*> argv;
  int argc;
};
