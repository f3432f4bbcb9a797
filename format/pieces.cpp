#include "format/pieces.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> chosenThreads{0};

int DefaultThreads() {
  static const int count = [] {
    if (const char* text = std::getenv("TARVOLD_THREADS")) {
      char* end = nullptr;
      const long n = std::strtol(text, &end, 10);
      if (end != text && *end == '\0' && n >= 1) return int(std::min<long>(n, 256));
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
  }();
  return count;
}

// One call's pieces: slot i % slots.size() holds piece i from its formatting until it is written.
struct Pieces {
  struct Slot {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    bool ready = false;
  };
  Pieces(size_t count, size_t slotCount, size_t room, const std::function<char*(size_t, char*)>& format)
      : count(count), format(format), slots(slotCount) {
    for (Slot& slot : slots) slot.data.reset(new char[room]);
  }

  size_t count;
  const std::function<char*(size_t, char*)>& format;
  std::mutex lock;
  std::condition_variable slotFree;    // the formatters wait for a slot
  std::condition_variable pieceReady;  // the writer waits for its next piece
  std::vector<Slot> slots;
  size_t next = 0;     // the next piece to format
  size_t written = 0;  // pieces written
  size_t idle = 0;     // formatters waiting for a slot
  bool writerWaits = false;
  bool stop = false;

  // The next piece may be formatted: its slot is free once the piece slots.size() before it is
  // written.
  bool CanClaim() const { return !stop && next < count && next < written + slots.size(); }
  // Slots free for the formatters. A formatter that found none sleeps until half of them are
  // free, so that it formats several pieces a wake-up.
  size_t Free() const { return written + slots.size() - next; }
  size_t Half() const { return slots.size() / 2; }

  // Formats one claimed piece with the lock released; the lock is held again on return. Only
  // the piece the writer waits for wakes it.
  void FormatClaimed(std::unique_lock<std::mutex>& held) {
    const size_t piece = next++;
    Slot& slot = slots[piece % slots.size()];
    held.unlock();
    char* end = format(piece, slot.data.get());
    held.lock();
    slot.size = size_t(end - slot.data.get());
    slot.ready = true;
    if (piece == written && writerWaits) pieceReady.notify_one();
  }

  void Work() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      if (!CanClaim()) {
        ++idle;
        slotFree.wait(held, [this] { return stop || next >= count || Free() >= Half(); });
        --idle;
      }
      if (!CanClaim()) return;
      FormatClaimed(held);
    }
  }
};

}  // namespace

int WorkThreads() {
  const int chosen = chosenThreads.load(std::memory_order_relaxed);
  return chosen > 0 ? chosen : DefaultThreads();
}

void SetWorkThreads(int n) { chosenThreads.store(n > 0 ? n : 0, std::memory_order_relaxed); }

size_t PiecesInFlight(size_t threads) { return 2 * threads + 2; }

bool FormatInOrder(size_t count, size_t room, const std::function<char*(size_t, char*)>& format,
                   const std::function<bool(const char*, size_t)>& write) {
  // A thread takes a few pieces at least, so that starting it pays.
  constexpr size_t kPiecesPerThread = 4;
  const size_t threads = std::min<size_t>(size_t(WorkThreads()), count / kPiecesPerThread);
  if (threads <= 1) {
    std::unique_ptr<char[]> buffer(new char[room]);
    for (size_t i = 0; i < count; ++i) {
      char* end = format(i, buffer.get());
      if (!write(buffer.get(), size_t(end - buffer.get()))) return false;
    }
    return true;
  }
  Pieces job(count, std::min(count, PiecesInFlight(threads)), room, format);
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    while (helpers.size() + 1 < threads) helpers.emplace_back([&job] { job.Work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones there are do the work.
  }
  bool ok = true;
  std::unique_lock<std::mutex> held(job.lock);
  for (size_t i = 0; i < count && ok; ++i) {
    Pieces::Slot& slot = job.slots[i % job.slots.size()];
    // The writer formats pieces too while the one it waits for is not ready.
    while (!slot.ready) {
      if (job.CanClaim()) {
        job.FormatClaimed(held);
      } else {
        job.writerWaits = true;
        job.pieceReady.wait(held);
        job.writerWaits = false;
      }
    }
    held.unlock();
    ok = write(slot.data.get(), slot.size);
    held.lock();
    slot.ready = false;
    ++job.written;
    if (!ok) job.stop = true;
    // Half the slots free: the formatters go on.
    if (job.idle > 0 && job.Free() == job.Half()) job.slotFree.notify_all();
  }
  job.stop = true;
  job.slotFree.notify_all();
  held.unlock();
  for (std::thread& t : helpers) t.join();
  return ok;
}

void ForEachRange(size_t count, size_t grain, const std::function<void(size_t, size_t)>& work) {
  const size_t threads = std::min<size_t>(size_t(WorkThreads()), count / std::max<size_t>(grain, 1));
  if (threads <= 1) {
    if (count > 0) work(0, count);
    return;
  }
  // Four ranges a thread, taken in turn: a thread the system holds up leaves little undone.
  const size_t ranges = 4 * threads;
  const size_t step = (count + ranges - 1) / ranges;
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t begin; (begin = step * next.fetch_add(1, std::memory_order_relaxed)) < count;)
      work(begin, std::min(count, begin + step));
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    while (helpers.size() + 1 < threads) helpers.emplace_back(run);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones there are do the work.
  }
  run();
  for (std::thread& t : helpers) t.join();
}
