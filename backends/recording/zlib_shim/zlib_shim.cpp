// zlib's calls that the recordings make, on the small zlib.
#include <algorithm>
#include <cstring>
#include <vector>

#include "backends/recording/small_zlib.h"
#include "zlib.h"

namespace {

using vostek::SmallZlibUnpacker;

// What deflate keeps: the input until Z_FINISH, then the packed bytes not yet handed out.
struct Packing {
  // `input` gathers what the calls before Z_FINISH bring, because SmallZlibPack needs all of it at
  // once; `packed` stays empty until then.
  std::vector<std::uint8_t> input, packed;
  std::size_t handed = 0;
  bool finished = false;
};

}  // namespace

int inflateInit(z_stream* s) {
  s->state = new SmallZlibUnpacker();
  s->total_in = s->total_out = 0;
  return Z_OK;
}

// Moves all waiting input into the unpacker, then unpacks as much as fits in the caller's output
// space. A null state, as inflateEnd leaves it, gives Z_STREAM_ERROR.
int inflate(z_stream* s, int /*flush*/) {
  auto* unpacker = static_cast<SmallZlibUnpacker*>(s->state);
  if (unpacker == nullptr) return Z_STREAM_ERROR;
  if (s->avail_in > 0) {
    unpacker->Feed({s->next_in, s->avail_in});
    s->next_in += s->avail_in;
    s->total_in += s->avail_in;
    // Feed has appended these bytes to the unpacker's own buffer; without the zero, the next call
    // would feed them a second time.
    s->avail_in = 0;
  }
  std::size_t produced = 0;
  const SmallZlibUnpacker::Status status = unpacker->Read(s->next_out, s->avail_out, produced);
  s->next_out += produced;
  s->avail_out -= static_cast<uInt>(produced);
  s->total_out += produced;
  switch (status) {
    case SmallZlibUnpacker::Status::kEnd:
      return Z_STREAM_END;
    case SmallZlibUnpacker::Status::kMore:
      return Z_OK;
    case SmallZlibUnpacker::Status::kBad:
      break;
  }
  // Input that runs out before the stream's end also lands here, since the unpacker reports it as
  // kBad instead of asking for more.
  return Z_DATA_ERROR;
}

int inflateEnd(z_stream* s) {
  // The cast back to the real type is needed for the destructor to run, which frees the unpacker's
  // buffers.
  delete static_cast<SmallZlibUnpacker*>(s->state);
  s->state = nullptr;
  return Z_OK;
}

int deflateInit(z_stream* s, int /*level*/) {
  s->state = new Packing();
  return Z_OK;
}

int deflate(z_stream* s, int flush) {
  auto* p = static_cast<Packing*>(s->state);
  if (p == nullptr) return Z_STREAM_ERROR;
  // Input is taken only until the first Z_FINISH; later calls just hand out the rest of `packed`.
  if (!p->finished) {
    p->input.insert(p->input.end(), s->next_in, s->next_in + s->avail_in);
    s->next_in += s->avail_in;
    s->total_in += s->avail_in;
    s->avail_in = 0;
    if (flush != Z_FINISH) return Z_OK;
    p->packed = vostek::SmallZlibPack(p->input);
    p->input = {};
    p->finished = true;
  }
  // With 100 packed bytes and room for 64, the first call hands out 64 and returns Z_OK, the
  // second hands out 36 and returns Z_STREAM_END.
  const std::size_t n = std::min<std::size_t>(s->avail_out, p->packed.size() - p->handed);
  std::copy_n(p->packed.data() + p->handed, n, s->next_out);
  p->handed += n;
  s->next_out += n;
  s->avail_out -= static_cast<uInt>(n);
  s->total_out += n;
  return p->handed == p->packed.size() ? Z_STREAM_END : Z_OK;
}

int deflateEnd(z_stream* s) {
  delete static_cast<Packing*>(s->state);
  s->state = nullptr;
  return Z_OK;
}

uLong compressBound(uLong size) { return static_cast<uLong>(vostek::SmallZlibBound(size)); }

int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int /*level*/) {
  const std::vector<std::uint8_t> packed = vostek::SmallZlibPack({source, sourceLen});
  // `*destLen` is the room in `dest` on entry and the packed size on success; when the room is too
  // small, both are left untouched.
  if (packed.size() > *destLen) return Z_BUF_ERROR;
  std::memcpy(dest, packed.data(), packed.size());
  *destLen = static_cast<uLongf>(packed.size());
  return Z_OK;
}
