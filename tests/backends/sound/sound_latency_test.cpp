// The latency's figures: each cue measured from the frame presented after it
// (or from itself when none came), in nearest-rank order statistics.
#include "backends/sound/sound_latency.h"

#include <gtest/gtest.h>

namespace vostek {
namespace {

TEST(SoundLatency, FromTheCuesFrameToItsSamples) {
  SoundLatency latency;
  // Two cues in one frame, presented at 1000; both handed at 3000 and 4000.
  const std::uint32_t a = latency.Cued(100), b = latency.Cued(200);
  latency.Presented(1000);
  latency.Handed(a, 3000);
  latency.Handed(b, 4000);
  // One handed before its frame came.
  const std::uint32_t c = latency.Cued(5000);
  latency.Handed(c, 5500);
  latency.Presented(6000);
  // One never handed (dropped); one with no frame after it.
  latency.Cued(7000);
  latency.Presented(8000);
  const std::uint32_t e = latency.Cued(9000);
  latency.Handed(e, 9100);
  latency.Handed(99, 1);  // no such cue
  const SoundLatency::Summary s = latency.Summarize();
  EXPECT_EQ(s.cued, 5u);
  EXPECT_EQ(s.measured, 4u);
  // Sorted: -0.5, 0.1, 2, 3 ms.
  EXPECT_DOUBLE_EQ(s.minMillis, -0.5);
  EXPECT_DOUBLE_EQ(s.medianMillis, 0.1);
  EXPECT_DOUBLE_EQ(s.p95Millis, 3.0);
  EXPECT_DOUBLE_EQ(s.maxMillis, 3.0);
  // From the cues: 0.1, 0.5, 2.9, 3.8 ms.
  EXPECT_DOUBLE_EQ(s.fromCueMedianMillis, 0.5);
  EXPECT_DOUBLE_EQ(s.fromCueP95Millis, 3.8);
  EXPECT_NE(latency.Report(256, 48000).find("median 0.1 ms, p95 3.0 ms"), std::string::npos)
      << latency.Report(256, 48000);
}

TEST(SoundLatency, NothingMeasured) {
  SoundLatency latency;
  EXPECT_EQ(latency.Summarize().measured, 0u);
  EXPECT_NE(latency.Report(256, 48000).find("0 cues"), std::string::npos);
}

}  // namespace
}  // namespace vostek
