#include "shell/app/command_line.h"


namespace {

/* The flags whose value is a path: the value is theirs alone, never the document. */
bool TakesPath(const std::string& flag) { return flag == "t" || flag == "pref"; }

}  // namespace

/*
** A flag is recorded as "TRUE" and remembered; a plain argument after a
** remembered flag becomes its value (the "t" and "pref" values are consumed;
** any other flag's value is also taken as the document, as the class library
** would); a plain argument without a remembered flag names the document. A
** path flag followed by another flag, or by nothing, has no value.
*/
void CAppCommandLineInfo::ParseParam(const std::string& argument, bool isFlag) {
  if (isFlag) {
    if (TakesPath(lastFlag_)) missingValues_.push_back(lastFlag_);
    options_[argument] = "TRUE";
    values_.erase(argument);
    lastFlag_ = argument;
    return;
  }
  if (!lastFlag_.empty()) {
    options_[lastFlag_] = argument;
    values_[lastFlag_] = argument;
    bool consumed = TakesPath(lastFlag_);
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
  if (TakesPath(lastFlag_)) missingValues_.push_back(lastFlag_);
  lastFlag_.clear();
}

bool CAppCommandLineInfo::GetOption(const std::string& flag, std::string* value) const {
  auto it = options_.find(flag);
  if (it == options_.end()) return false;
  if (value) *value = it->second;
  return true;
}

bool CAppCommandLineInfo::GetValue(const std::string& flag, std::string* value) const {
  auto it = values_.find(flag);
  if (it == values_.end()) return false;
  if (value) *value = it->second;
  return true;
}
