// Pieces formatted on several threads and written in their order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "format/pieces.h"

namespace {

// Sets the thread count for one scope. The destructor passes 0, which returns to the default
// count, so a case that ends early cannot leave its number to the next test.
struct ThreadCount {
  explicit ThreadCount(int n) { SetWorkThreads(n); }
  ~ThreadCount() { SetWorkThreads(0); }
};

// Piece i is "<i>;" written i % 7 times; every fifth piece takes a while, so that later pieces
// are ready before it.
char* Piece(size_t i, char* out) {
  if (i % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  // Multiples of 7, piece 0 among them, write nothing, so empty pieces are tested too. The longest
  // text here is six times "496;", 24 characters and a NUL, well within the 256 given to each
  // piece.
  for (size_t k = 0; k < i % 7; ++k) out += std::snprintf(out, 32, "%zu;", i);
  return out;
}

std::string Expected(size_t count) {
  std::string all;
  char buffer[256];
  for (size_t i = 0; i < count; ++i) all.append(buffer, Piece(i, buffer));
  return all;
}

}  // namespace

TEST(FormatPieces, WrittenInOrderOnAnyNumberOfThreads) {
  for (int threads : {1, 2, 3, 8, 16}) {
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(37), size_t(500)}) {
      ThreadCount chosen(threads);
      std::string written;
      const bool ok = FormatInOrder(count, 256, Piece, [&](const char* data, size_t size) {
        written.append(data, size);
        return true;
      });
      EXPECT_TRUE(ok);
      EXPECT_EQ(written, Expected(count)) << threads << " threads, " << count << " pieces";
    }
  }
}

TEST(FormatPieces, AFailedWriteStopsTheWriting) {
  for (int threads : {1, 4}) {
    ThreadCount chosen(threads);
    std::vector<size_t> sizes;
    // The callback changes the vector without a lock, so its calls must not overlap. It refuses at
    // the tenth call, and a size of exactly 10 shows that no later piece is offered.
    const bool ok = FormatInOrder(200, 256, Piece, [&](const char*, size_t size) {
      sizes.push_back(size);
      return sizes.size() < 10;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(sizes.size(), 10u) << threads << " threads";
  }
}

TEST(FormatPieces, RangesCoverEveryItemOnce) {
  for (int threads : {1, 3, 16}) {
    for (size_t count : {size_t(0), size_t(1), size_t(99), size_t(100), size_t(1001)}) {
      ThreadCount chosen(threads);
      // Atomic counters, because ranges may run on different threads. As begin must lie below end,
      // a count of 0 has to give no call at all.
      std::vector<std::atomic<int>> seen(count);
      ForEachRange(count, 10, [&](size_t begin, size_t end) {
        EXPECT_LT(begin, end);
        for (size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
      });
      for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(seen[i].load(), 1) << "item " << i << " of " << count << ", " << threads << " threads";
    }
  }
}

TEST(FormatPieces, TheThreadCountCanBeChosenAndReset) {
  SetWorkThreads(3);
  EXPECT_EQ(WorkThreads(), 3);
  SetWorkThreads(0);
  EXPECT_GE(WorkThreads(), 1);
}
