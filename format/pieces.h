// Large outputs formatted in pieces on several threads and written in order: the bytes are those
// one thread would write, piece after piece.
#pragma once

#include <cstddef>
#include <functional>

// The threads a large output may be formatted on: set by SetWorkThreads, else TARVOLD_THREADS
// when it holds a number from 1 up, else one per processor.
int WorkThreads();
// n from 1 up sets the count; 0 goes back to the default.
void SetWorkThreads(int n);

// The most pieces formatted and not yet written that FormatInOrder keeps on threads threads:
// two a thread and two more, so that a thread that is slow with the piece to be written next
// (one the system took its processor from) holds up the others only once they have formatted
// all the pieces after it.
size_t PiecesInFlight(size_t threads);

// Formats the pieces 0 to count - 1 and hands each to write in their order, on the calling
// thread: format(i, out) writes piece i from out on, at most room bytes, and returns the end of
// what it wrote; it runs on several threads at once (up to WorkThreads(), one for every four
// pieces at most), so it may only read what is shared. At most a few pieces a thread wait to be written at a time.
// Stops at the first write that returns false and returns false; true when every piece was written.
bool FormatInOrder(size_t count, size_t room, const std::function<char*(size_t piece, char* out)>& format,
                   const std::function<bool(const char* data, size_t size)>& write);

// Calls work(begin, end) on ranges of at least grain items that together cover 0 to count - 1
// once each, on up to WorkThreads() threads (the calling one among them), and returns when
// every range is done. work runs on several threads at once: it may only write what belongs to
// its range, and must not throw.
void ForEachRange(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& work);
