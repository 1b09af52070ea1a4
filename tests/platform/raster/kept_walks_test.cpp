// The kept ellipse walks of each thread: a thread's first walk makes its
// own slots, and threads that draw the same shapes at once each get the
// rows of a square root per row.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "platform/raster_spans.h"

namespace {

/* Draws rounds of a chain's shapes (radii near one another, both parities) and counts the rows unlike EllipseRow's. */
int WrongRows(unsigned seed, int rounds) {
  std::mt19937 random(seed);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  int wrong = 0;
  for (int i = 0; i < rounds; ++i) {
    const int32_t r = in(20, 160), x = in(-300, 900), y = in(-300, 700);
    const EllipseBox box = MakeEllipseBox(x, y, x + 2 * r + in(0, 1), y + 2 * r + in(0, 1));
    // The whole figure, or a window of it (a walk kept to its end, or taken from one).
    const int32_t top = y - 2, bottom = y + 2 * r + 3;
    const int32_t first = in(0, 1) ? top : in(top, bottom), last = in(first, bottom);
    EllipseRows rows;
    rows.Make(box, 0.5, false, first, last);
    for (int32_t row = first; row <= last; ++row) {
      int32_t want0 = 0, want1 = 0, got0 = 0, got1 = 0;
      const bool want = EllipseRow(box.cx, box.cy, box.a + 0.5, 1.0 / (box.b + 0.5), row, false, &want0, &want1);
      const bool got = rows.Row(row, &got0, &got1);
      wrong += want != got || (want && (want0 != got0 || want1 != got1));
    }
  }
  return wrong;
}

TEST(KeptEllipseWalks, EachThreadKeepsItsOwn) {
  // The main thread's slots are filled first; then four threads, each
  // making its slots at its first walk, draw over the same shapes at once.
  ASSERT_EQ(WrongRows(1, 3000), 0);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (unsigned t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] { wrong += WrongRows(100 + t % 2, 3000); });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(WrongRows(1, 3000), 0);
}

}  // namespace
