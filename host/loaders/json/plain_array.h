// The mesh arrays of a large scene file (vertices, faces, per-face values) read on several
// threads. The text in hand is cut into pieces of kPieceBytes; each is read from its first
// element on: piece k + 1 starts at the first element that starts (arrays of tuples, sync '[')
// or follows a ',' (arrays of numbers, sync ',') at or after its first byte, which is where
// piece k stops. The pieces taken meet end to end and hold plain elements only; from the first
// that does not (an element of another form, one longer than the margin at the end of the text
// in hand), the reader reads on the usual way.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "host/loaders/json/json_numbers.h"
#include "host/loaders/json/json_reader.h"
#include "host/scene/threads.h"

namespace host {

namespace plain_array {

constexpr size_t kPieceBytes = size_t(256) << 10;
// Fewer pieces in hand than this are read the usual way: starting the threads would not pay.
constexpr size_t kLeastPieces = 6;
// Text kept after the last element a window's pieces start: the longest element they read whole.
constexpr size_t kMargin = 4096;

template <class T>
struct Piece {
  std::vector<T> items;
  const char* start = nullptr;  // its first element
  const char* comma = nullptr;  // the ',' after its last element, where the next piece begins
  const char* next = nullptr;   // the next piece's first element
  const char* close = nullptr;  // the array's ']', when it ends in this piece
  bool done = false, failed = false;
};

}  // namespace plain_array

template <class T, class Read, class Sink>
size_t JsonReader::PlainElements(char sync, int threads, const Read& read, Sink& sink) {
  using json_numbers::SkipBlanks;
  using plain_array::kLeastPieces;
  using plain_array::kMargin;
  using plain_array::kPieceBytes;
  if (threads <= 1) return 0;
  size_t taken = 0;
  std::vector<plain_array::Piece<T>> pieces;
  for (bool firstWindow = true;; firstWindow = false) {
    if (!atEnd && size_t(limit - p) < buffer.size() / 2) Refill();
    // The next element: after the '[' just passed, or after the ',' at p.
    const char* begin = SkipBlanks(p);
    if (!fresh) {
      if (*begin != ',') return taken;
      begin = SkipBlanks(begin + 1);
    }
    const char* stop = atEnd ? limit : limit - std::min(kMargin, size_t(limit - p));
    if (begin >= stop || size_t(stop - begin) < kLeastPieces * kPieceBytes) return taken;
    const size_t count = size_t(stop - begin + kPieceBytes - 1) / kPieceBytes;
    // The pieces' lists keep their room from one window to the next.
    if (pieces.size() < count) pieces.resize(count);
    for (plain_array::Piece<T>& piece : pieces) {
      piece.items.clear();
      piece.start = piece.comma = piece.next = piece.close = nullptr;
      piece.done = piece.failed = false;
    }
    auto readPiece = [&](size_t k) {
      plain_array::Piece<T>& piece = pieces[k];
      piece.done = true;
      const char* end = begin + std::min(size_t(stop - begin), (k + 1) * kPieceBytes);
      const char* q = begin;
      if (k > 0) {
        const char* from = begin + k * kPieceBytes;
        q = static_cast<const char*>(std::memchr(from, sync, size_t(limit - from)));
        if (!q || q >= end) return void(piece.failed = true);
        if (sync == ',') q = SkipBlanks(q + 1);
      }
      piece.start = q;
      for (;;) {
        q = read(q, piece.items.emplace_back());
        if (!q) return void(piece.failed = true);
        q = SkipBlanks(q);
        if (*q == ']') return void(piece.close = q);
        if (*q != ',') return void(piece.failed = true);
        const char* comma = q;
        q = SkipBlanks(q + 1);
        if ((sync == ',' ? comma : q) >= end) {
          piece.comma = comma;
          piece.next = q;
          return;
        }
      }
    };
    // Pieces are taken in order, none after one that ends the array or fails. A short array
    // ends in the first, before any thread starts.
    std::atomic<size_t> next{0}, last{count};
    auto work = [&] {
      for (;;) {
        const size_t k = next.fetch_add(1);
        if (k >= count || k > last.load()) return;
        readPiece(k);
        if (pieces[k].close || pieces[k].failed)
          for (size_t seen = last.load(); k < seen && !last.compare_exchange_weak(seen, k);) {
          }
      }
    };
    if (firstWindow) {
      next = 1;
      readPiece(0);
      if (pieces[0].close || pieces[0].failed) last = 0;
    }
    if (last.load() > 0) {
      RunOnThreads(std::min(size_t(threads), count), work);
    }
    // The pieces that meet end to end, up to the array's end or the first that does not.
    size_t k = 0;
    for (; k < count; ++k) {
      const plain_array::Piece<T>& piece = pieces[k];
      if (!piece.done || piece.failed || (k > 0 && piece.start != pieces[k - 1].next)) break;
      sink.Append(piece.items.data(), piece.items.size());
      taken += piece.items.size();
      if (piece.close) {
        p = piece.close;  // the Next forms end there
        fresh = false;
        return taken;
      }
    }
    if (k == 0) return taken;
    p = pieces[k - 1].comma;
    fresh = false;
    if (k < count) return taken;
  }
}

}  // namespace host
