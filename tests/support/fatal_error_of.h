#pragma once
// The error number a piece of code stops the run with, or 0 when it returns.

#include "platform/fatal_error.h"

namespace vostek {

template <class Action>
int ErrorOf(Action&& action) {
  try {
    action();
  } catch (const FatalError& e) {
    return e.number;
  }
  return 0;
}

}  // namespace vostek
