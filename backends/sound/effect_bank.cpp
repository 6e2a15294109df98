// The effects rendered once.
#include "backends/sound/effect_bank.h"

namespace vostek {

// Effects are rendered in enum order, so an effect's number is its index; Samples returns a view
// into this storage.
EffectBank::EffectBank(int rate) : rate_(rate) {
  for (std::size_t i = 0; i < effects_.size(); ++i) effects_[i] = RenderEffect(static_cast<SoundEffect>(i), rate);
}

std::span<const float> EffectBank::Samples(SoundEffect effect) const {
  return effects_.at(static_cast<std::size_t>(effect));
}

}  // namespace vostek
