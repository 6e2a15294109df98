#pragma once
// The game's tables are numbered from 1, as its rules number their rows (slot 1
// to 10, aim 1 to 7, place 1 to 10); element 0 is kept and unused. Row(table, n)
// reads row n of such a table, so that the index conversion lives here only.

#include <cassert>
#include <cstddef>

namespace vostek {

// Row `number` (1 to the table's last row) of a one-based table: a std::array
// or anything else with size() and operator[].
template <typename Table>
constexpr auto& Row(Table& table, int number) {
  assert(number >= 1 && static_cast<std::size_t>(number) < table.size());
  return table[static_cast<std::size_t>(number)];
}

}  // namespace vostek
