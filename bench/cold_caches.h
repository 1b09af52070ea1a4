// Cold caches for the benchmarks of frames as the running program makes
// them, with other work between: a buffer larger than the processor's last
// cache, written over (outside the timing) before each timed step, so that
// what the step reads comes from memory, as after the display server and
// the input tool ran between two moves.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

class ColdCaches {
 public:
  /* Writes a byte of every line of the buffer (a new value each call), with the timing paused. */
  void Evict(benchmark::State& state) {
    state.PauseTiming();
    ++round_;
    for (size_t i = 0; i < buffer_.size(); i += 64) buffer_[i] = static_cast<char>(i + round_);
    benchmark::ClobberMemory();
    state.ResumeTiming();
  }

 private:
  std::vector<char> buffer_ = std::vector<char>(size_t{64} << 20);
  int round_ = 0;
};
