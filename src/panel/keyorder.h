// The order in which the keyboard moves through the panel's keys: the keys
// as they are read, row by row from the top and left to right in a row,
// wherever a model's layout has put them.
#pragma once

#include <optional>
#include <vector>

#include "panel/controlset.h"

namespace kx90::keyorder {

// The keys' places grouped into rows, each row left to right, rows from the
// top; the numbers are indices into places. A key starts a new row when its
// top lies half the row's first key's height or more below that key's top.
std::vector<std::vector<int>> rows(const std::vector<controlset::box>& places);

// The rows one after the other: the order of Tab.
std::vector<int> sequence(const std::vector<std::vector<int>>& keyrows);

enum class step { back, forward, up, down };

// Where a step from key `from` leads. Back and forward follow the sequence
// and stop at its ends; up and down go to the key of the row above or below
// whose middle is nearest across. Nothing when there is no such key or when
// `from` is not in the rows.
std::optional<int> next(const std::vector<controlset::box>& places,
                        const std::vector<std::vector<int>>& keyrows, int from, step way);

}  // namespace kx90::keyorder
