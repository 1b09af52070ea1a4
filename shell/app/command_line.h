// CAppCommandLineInfo: the program's command-line flags. A flag is an
// argument with a leading "-" (or "--"); a plain argument after a flag is
// that flag's value. Flags and their names are case-sensitive. The flags the
// program reads: "ma" (main window maximised), "md" (first document window
// maximised), "t" followed by a Tool Folder path, "pref" followed by a
// preferences file, "nologo" (no start-up splash). A plain argument that is
// no flag's value names the document to open.
#pragma once

#include <map>
#include <string>
#include <vector>

class CAppCommandLineInfo {
 public:
  /* Takes one argument; isFlag when it had a leading "-" (already removed). */
  void ParseParam(const std::string& argument, bool isFlag);
  /* Parses argv[1..argc-1]. */
  void ParseArguments(int argc, char** argv);
  /* True when the flag was given; its value (or "TRUE" for a bare flag) in *value. */
  bool GetOption(const std::string& flag, std::string* value = nullptr) const;
  /*
  ** The value given after a flag that needs one ("t", "pref"): true with it
  ** in *value; false when the flag was not given or came without a value.
  */
  bool GetValue(const std::string& flag, std::string* value) const;
  /* Flags that need a value and came without one, in the order met. */
  const std::vector<std::string>& FlagsWithoutValue() const { return missingValues_; }
  /* The document named on the command line; empty for none. */
  const std::string& FileName() const { return fileName_; }

 private:
  std::map<std::string, std::string> options_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> missingValues_;
  std::string lastFlag_;
  std::string fileName_;
};
