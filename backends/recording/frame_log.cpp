// The frame log: each presented frame hashed into the running chain, kept frames XOR-packed.
#include "backends/recording/frame_log.h"

#include <algorithm>
#include <cstring>

#include "backends/pixels/render.h"
#include "platform/host/fnv1a.h"

namespace vostek {

namespace {

// Hashes each presented frame for the running chain and packs kept frames into one deflate stream.
// FrameHasher learns from the change tracker which areas may differ, compares those with its copy
// of the last frame and resumes the four lanes at a saved mark, to end at the value that FrameHash
// reaches over the whole frame. ChainFrameHash then folds that value into the chain.
// FrameLogWriter works apart from this: Add packs frames in order until Finish ends the stream,
// and later frames are ignored.
constexpr std::size_t kHead = kFrameLogHead;
constexpr std::size_t kPaletteBytes = kFrameLogPalette;
constexpr std::size_t kMaxFrame = kFrameLogLargest;

// The frame as bytes: the head, the pixels or cells, the palette.
void Serialize(const FrameView& f, std::vector<std::uint8_t>& out) {
  const bool text = f.mode == DisplayMode::TextMode;
  const int w = text ? f.columns : f.width, h = text ? f.rows : f.height;
  const std::size_t body = static_cast<std::size_t>(w * h) * (text ? 2 : 1);
  const std::size_t size = kHead + body + kPaletteBytes;
  out.resize(size);
  // The size counts the head too and goes low byte first: 80 by 25 cells give 9 + 4000 + 768 =
  // 4777 bytes, written A9 12 00 00.
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  out[4] = static_cast<std::uint8_t>(f.mode);
  out[5] = static_cast<std::uint8_t>(w);
  out[6] = static_cast<std::uint8_t>(w >> 8);
  out[7] = static_cast<std::uint8_t>(h);
  out[8] = static_cast<std::uint8_t>(h >> 8);
  std::uint8_t* p = out.data() + kHead;
  if (text) {
    for (std::size_t i = 0; i < body / 2; ++i) {
      *p++ = f.cells[i].ch;
      *p++ = f.cells[i].attr;
    }
  } else {
    p = std::copy_n(f.pixels, body, p);
  }
  for (int i = 0; i < 256; ++i) {
    *p++ = f.palette[i].r;
    *p++ = f.palette[i].g;
    *p++ = f.palette[i].b;
  }
}

}  // namespace

namespace {

using Lanes = std::array<std::uint64_t, 4>;
// Odd, so multiplying by it modulo 2^64 can be undone, as can the xor: two lanes that once differ
// stay different while the words after are the same.
constexpr std::uint64_t kPrime = 0x100000001b3ULL;

// The lanes before the first byte: the mode and the size in the first.
Lanes StartLanes(const FrameView& f) {
  const bool text = f.mode == DisplayMode::TextMode;
  const int w = text ? f.columns : f.width, h = text ? f.rows : f.height;
  Lanes lane = {kFnvOffset, kFnvOffset ^ 1, kFnvOffset ^ 2, kFnvOffset ^ 3};
  // The mode takes bits 0 to 7, the width starts at bit 8 and the height at bit 32. Without them
  // 320 by 200 and 200 by 320 pixels with the same bytes would hash alike.
  lane[0] = (lane[0] ^ (std::uint64_t{static_cast<std::uint8_t>(f.mode)} | std::uint64_t(std::uint32_t(w)) << 8 |
                        std::uint64_t(std::uint32_t(h)) << 32)) *
            kPrime;
  return lane;
}

// Bytes taken 32 at a time, a word to each lane, then those left one by one.
// Taken in pieces of whole 32-byte groups, the lanes end the same.
void TakeBytes(Lanes& lane, const std::uint8_t* bytes, std::size_t size) {
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i + 8 * k, 8);
      lane[k] = (lane[k] ^ word) * kPrime;
    }
  }
  // The first byte left goes to lane 0, so a piece that is not whole groups may only come last;
  // cut elsewhere, the bytes after it would reach other lanes.
  for (; i < size; ++i) lane[i % 4] = (lane[i % 4] ^ bytes[i]) * kPrime;
}

std::uint64_t EndLanes(const Lanes& lane) {
  std::uint64_t hash = kFnvOffset;
  for (const std::uint64_t l : lane) hash = (hash ^ l) * kPrime;
  return hash;
}

// The pixels or the cells as bytes, and their count.
const std::uint8_t* Body(const FrameView& f, std::size_t& size) {
  const bool text = f.mode == DisplayMode::TextMode;
  const int w = text ? f.columns : f.width, h = text ? f.rows : f.height;
  size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * (text ? 2 : 1);
  return text ? reinterpret_cast<const std::uint8_t*>(f.cells) : f.pixels;
}

}  // namespace

std::uint64_t FrameHash(const FrameView& f) {
  // Cells and palette entries are hashed as raw bytes, so padding in them would bring in bytes
  // that are not part of the picture.
  static_assert(sizeof(TextCell) == 2 && sizeof(Rgb6) == 3);
  const bool text = f.mode == DisplayMode::TextMode;
  Lanes lane = StartLanes(f);
  std::size_t size = 0;
  const std::uint8_t* body = Body(f, size);
  if (body != nullptr) TakeBytes(lane, body, size);
  if (f.palette != nullptr && !text) TakeBytes(lane, reinterpret_cast<const std::uint8_t*>(f.palette), 3 * 256);
  return EndLanes(lane);
}

std::size_t FrameHasher::TakeFrame(const FrameView& f) {
  bool all = false;
  const std::span<const PixelRect> parts = changes_.Since(f, all);
  if (all || !last_.SameShape(f)) return last_.TakeChanges(f, kMark);
  // The record's areas are in the frame's pixels; the text mode's bytes are its cells.
  const bool text = f.mode == DisplayMode::TextMode;
  const RenderSize shown = FrameSize(f);
  const int cellW = text ? shown.width / f.columns : 1, cellH = text ? shown.height / f.rows : 1;
  std::size_t size = 0;
  Body(f, size);
  std::size_t first = size;
  for (const PixelRect& p : parts) {
    // Rounded outwards to whole cells: with cells 8 pixels wide, x = 12 and w = 10 give column 12
    // / 8 = 1 and the end (22 + 7) / 8 = 3, so two columns.
    const PixelRect area{p.x / cellW, p.y / cellH, (p.x + p.w + cellW - 1) / cellW - p.x / cellW,
                         (p.y + p.h + cellH - 1) / cellH - p.y / cellH};
    first = last_.TakeArea(f, area, first);
  }
  last_.TakeRest(f);
  return first / kMark;
}

std::uint64_t FrameHasher::Add(const FrameView& f) {
  static_assert(kMark % 32 == 0, "a mark falls between the lanes' 32-byte groups");
  const bool text = f.mode == DisplayMode::TextMode;
  std::size_t size = 0;
  const std::uint8_t* body = Body(f, size);
  // Such a frame leaves no marks, so the next one starts from byte 0. The test on columns and rows
  // also keeps TakeFrame from dividing by zero.
  if (body == nullptr || (!text && f.palette == nullptr) || (text && (f.columns <= 0 || f.rows <= 0))) {
    marks_.clear();
    changes_ = ChangeTracker{};  // the next frame is compared whole
    last_.Take(f);
    return FrameHash(f);
  }
  const std::size_t same = TakeFrame(f);
  // marks_[k] is the state before byte k * kMark. A first difference at byte 1300 gives same = 2
  // and hashing resumes at byte 1024; an unchanged picture of 64000 bytes resumes at mark 125, its
  // very end.
  const std::size_t from = marks_.empty() ? 0 : std::min(same, marks_.size() - 1);
  if (from == 0) marks_.assign(1, StartLanes(f));
  marks_.resize(from + 1);
  Lanes lane = marks_.back();
  std::size_t at = from * kMark;
  for (; size - at >= kMark; at += kMark) {
    TakeBytes(lane, body + at, kMark);
    marks_.push_back(lane);
  }
  TakeBytes(lane, body + at, size - at);
  // The palette comes after the last mark and is hashed anew for each graphics frame, so a change
  // of colours alone needs no pixels hashed again.
  if (!text) TakeBytes(lane, reinterpret_cast<const std::uint8_t*>(f.palette), 3 * 256);
  return EndLanes(lane);
}

std::uint64_t ChainFrameHash(std::uint64_t running, std::uint64_t frameHash) {
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(frameHash >> (8 * i));
  return Fnv1a(bytes, running);
}

FrameLogWriter::FrameLogWriter() {
  deflateInit(&zs_, Z_BEST_COMPRESSION);
  last_.reserve(kMaxFrame);
  now_.reserve(kMaxFrame);
}

FrameLogWriter::~FrameLogWriter() { deflateEnd(&zs_); }

void FrameLogWriter::Deflate(const std::uint8_t* bytes, std::size_t size, int flush) {
  zs_.next_in = const_cast<std::uint8_t*>(bytes);
  zs_.avail_in = static_cast<uInt>(size);
  std::uint8_t chunk[1 << 14];
  int status = Z_OK;
  // A full chunk may mean that more output waits, so the loop runs until room is left over. With
  // Z_FINISH it also goes on while deflate gives Z_OK, as the stream is not yet complete then.
  do {
    zs_.next_out = chunk;
    zs_.avail_out = sizeof chunk;
    status = deflate(&zs_, flush);
    out_.insert(out_.end(), chunk, chunk + (sizeof chunk - zs_.avail_out));
  } while (zs_.avail_out == 0 || (flush == Z_FINISH && status == Z_OK));
}

void FrameLogWriter::Add(const ScreenCopy& frame) {
  if (finished_ || frame.Empty()) return;
  Serialize(frame.View(), now_);
  // The head stays plain, so that a reader knows each frame's size before it.
  if (last_.size() == now_.size()) {
    // The XOR overwrites the older frame, which is not needed again, and leaves now_ whole to
    // become last_ in the swap.
    for (std::size_t i = kHead; i < now_.size(); ++i) last_[i] ^= now_[i];
    std::copy_n(now_.begin(), kHead, last_.begin());
    Deflate(last_.data(), last_.size(), Z_NO_FLUSH);
  } else {
    // The first frame and one of another size go in plain; the reader makes the same choice by
    // comparing sizes, so both tests must stay alike.
    Deflate(now_.data(), now_.size(), Z_NO_FLUSH);
  }
  last_.swap(now_);
  // `now_` holds the XOR now; `last_` the frame itself.
}

const std::vector<std::uint8_t>& FrameLogWriter::Finish() {
  // Ends the stream once; a second call gives the same bytes.
  if (!finished_) {
    Deflate(nullptr, 0, Z_FINISH);
    finished_ = true;
  }
  return out_;
}

}  // namespace vostek
