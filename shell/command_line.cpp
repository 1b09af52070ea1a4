#include "shell/command_line.h"

/*
** A flag is recorded as "TRUE" and remembered; a plain argument after a
** remembered flag becomes its value (the "t" and "pref" values are consumed;
** any other flag's value is also taken as the document, as the class library
** would); a plain argument without a remembered flag names the document.
*/
void CAppCommandLineInfo::ParseParam(const std::string& argument, bool isFlag) {
  if (isFlag) {
    options_[argument] = "TRUE";
    lastFlag_ = argument;
    return;
  }
  if (!lastFlag_.empty()) {
    options_[lastFlag_] = argument;
    bool consumed = lastFlag_ == "t" || lastFlag_ == "pref";
    lastFlag_.clear();
    if (consumed) return;
  }
  fileName_ = argument;
}

void CAppCommandLineInfo::ParseArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i] ? argv[i] : "";
    // Only "-" marks a flag: a leading "/" is an absolute path here.
    bool isFlag = a.size() > 1 && a[0] == '-';
    if (isFlag) a.erase(0, a.compare(0, 2, "--") == 0 ? 2 : 1);
    ParseParam(a, isFlag);
  }
}

bool CAppCommandLineInfo::GetOption(const std::string& flag, std::string* value) const {
  auto it = options_.find(flag);
  if (it == options_.end()) return false;
  if (value) *value = it->second;
  return true;
}
