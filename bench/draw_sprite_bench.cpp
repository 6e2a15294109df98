// DrawSprite's cost against copying the same bytes with one plain memcpy (and,
// for the scenery, with one memcpy per row into the same rectangle), for the
// largest sprite (the scenery piece, Copy) and a walking frame (Xor), the two
// kinds of draw a frame of the round does most. The "allocs" counter counts heap
// allocations per draw: there must be none.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/assets.h"
#include "platform/data_files.h"
#include "platform/display.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// Counting replacements of the global allocation functions (GCC mistakes the
// pairing of a replaced new with free for a mismatch).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kScenery = 5991;
constexpr int kDuckFrame = 4045;

struct Scene {
  Scene() {
    display.SetScreenMode(vostek::DisplayMode::GraphicsMode256);
    vostek::LoadImageFile(std::filesystem::path(VOSTEK_GAME_DATA_DIR) / vostek::kRoundSpriteFile, *store, 1);
  }
  int Pixels(int index) const { return (*store)[index] / 8 * (*store)[index + 1]; }
  const std::uint8_t* Bytes(int index) const {
    return reinterpret_cast<const std::uint8_t*>(store->data()) + 2 * index + 4;
  }
  vostek::Display display;
  std::unique_ptr<vostek::SpriteStore> store = std::make_unique<vostek::SpriteStore>();
};

void Draw(benchmark::State& state, int index, int x, int y, vostek::DrawAction action) {
  Scene scene;
  const long before = gAllocations.load();
  for (auto _ : state) {
    vostek::DrawSprite(scene.display, x, y, *scene.store, index, action);
    benchmark::ClobberMemory();
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(state.iterations() * scene.Pixels(index));
}

void PlainCopy(benchmark::State& state, int index) {
  Scene scene;
  const auto bytes = static_cast<std::size_t>(scene.Pixels(index));
  for (auto _ : state) {
    std::memcpy(scene.display.Pixels256().data() + 58 * vostek::kScreenWidth, scene.Bytes(index), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes));
}

// The same bytes copied row by row into the same rectangle, one memcpy a row.
void RowCopy(benchmark::State& state, int index, int x, int y) {
  Scene scene;
  const int w = (*scene.store)[index] / 8, h = (*scene.store)[index + 1];
  for (auto _ : state) {
    const std::uint8_t* source = scene.Bytes(index);
    std::uint8_t* target = scene.display.Pixels256().data() + y * vostek::kScreenWidth + x;
    for (int r = 0; r < h; ++r, source += w, target += vostek::kScreenWidth) {
      std::memcpy(target, source, static_cast<std::size_t>(w));
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * w * h);
}

void BM_DrawSpriteCopyScenery(benchmark::State& s) { Draw(s, kScenery, 44, 58, vostek::DrawAction::Copy); }
void BM_MemcpyScenery(benchmark::State& s) { PlainCopy(s, kScenery); }
void BM_MemcpyRowsScenery(benchmark::State& s) { RowCopy(s, kScenery, 44, 58); }
void BM_DrawSpriteXorWalkingFrame(benchmark::State& s) { Draw(s, kDuckFrame, 100, 10, vostek::DrawAction::Xor); }
void BM_MemcpyWalkingFrame(benchmark::State& s) { PlainCopy(s, kDuckFrame); }

BENCHMARK(BM_DrawSpriteCopyScenery);
BENCHMARK(BM_MemcpyScenery);
BENCHMARK(BM_MemcpyRowsScenery);
BENCHMARK(BM_DrawSpriteXorWalkingFrame);
BENCHMARK(BM_MemcpyWalkingFrame);

}  // namespace

BENCHMARK_MAIN();
