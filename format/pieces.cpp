#include "format/pieces.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
// No lock is taken: a piece is claimed by counting, and each slot says which piece may be
// formatted into it next and which one it holds, so that a wait wakes only the thread it is for.
struct Pieces {
  // A slot's turn once the writing stopped: no piece is formatted into it any more.
  static constexpr uint32_t kStopped = UINT32_MAX;

  struct Slot {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    std::atomic<uint32_t> turn{0};   // the piece to be formatted into it next, or kStopped
    std::atomic<uint32_t> holds{0};  // 1 + the piece formatted into it (0: none yet)
  };
  Pieces(size_t count, size_t slotCount, size_t room, const std::function<char*(size_t, char*)>& format)
      : count(uint32_t(count)), format(format), slots(slotCount) {
    for (size_t k = 0; k < slots.size(); ++k) {
      slots[k].data.reset(new char[room]);
      slots[k].turn.store(uint32_t(k), std::memory_order_relaxed);
    }
  }

  uint32_t count;
  const std::function<char*(size_t, char*)>& format;
  std::vector<Slot> slots;
  std::atomic<uint32_t> next{0};  // the next piece to claim

  // Formats a claimed piece once its slot is free; false when the writing stopped first.
  bool Format(uint32_t piece) {
    Slot& slot = slots[piece % slots.size()];
    for (uint32_t turn; (turn = slot.turn.load(std::memory_order_acquire)) != piece;) {
      if (turn == kStopped) return false;
      slot.turn.wait(turn, std::memory_order_acquire);
    }
    char* end = format(piece, slot.data.get());
    slot.size = size_t(end - slot.data.get());
    slot.holds.store(piece + 1, std::memory_order_release);
    slot.holds.notify_one();
    return true;
  }

  void Work() {
    for (uint32_t piece; (piece = next.fetch_add(1, std::memory_order_relaxed)) < count;)
      if (!Format(piece)) return;
  }

  // The writer, waiting for piece i: formats the next piece while one is unclaimed and its slot
  // free (which the writer itself frees), else sleeps until piece i is there.
  const Slot& AwaitOrHelp(uint32_t i) {
    Slot& slot = slots[i % slots.size()];
    for (uint32_t holds; (holds = slot.holds.load(std::memory_order_acquire)) != i + 1;) {
      uint32_t piece = next.load(std::memory_order_relaxed);
      if (piece >= count || piece >= i + slots.size())
        slot.holds.wait(holds, std::memory_order_acquire);
      else if (next.compare_exchange_weak(piece, piece + 1, std::memory_order_relaxed))
        Format(piece);
    }
    return slot;
  }

  // Piece i is written: its slot is free for the piece slots.size() later; or, when the writing
  // failed, for none, and every formatter waiting for a slot goes.
  void Written(uint32_t i, bool ok) {
    if (ok) {
      Slot& slot = slots[i % slots.size()];
      slot.turn.store(uint32_t(i + slots.size()), std::memory_order_release);
      slot.turn.notify_one();
      return;
    }
    for (Slot& slot : slots) {
      slot.turn.store(kStopped, std::memory_order_release);
      slot.turn.notify_all();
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
  // Pieces are counted in 32 bits, with room for the slots' turns beyond the last.
  if (threads <= 1 || count >= size_t(Pieces::kStopped) / 2) {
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
  for (uint32_t i = 0; i < job.count && ok; ++i) {
    const Pieces::Slot& slot = job.AwaitOrHelp(i);
    ok = write(slot.data.get(), slot.size);
    job.Written(i, ok);
  }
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
