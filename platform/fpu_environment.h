// Keeps the floating-point environment across a call into code that may
// change it (printer drivers behind the print dialogs and printing).
#pragma once

#include <cfenv>

class ScopedFpuEnvironment {
 public:
  ScopedFpuEnvironment() { std::fegetenv(&saved_); }
  ~ScopedFpuEnvironment() { std::fesetenv(&saved_); }
  ScopedFpuEnvironment(const ScopedFpuEnvironment&) = delete;
  ScopedFpuEnvironment& operator=(const ScopedFpuEnvironment&) = delete;

 private:
  std::fenv_t saved_;
};
