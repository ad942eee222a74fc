#pragma once
// Numbers as the window and batch mode show them.
#include <cstdint>
#include <string>

// Digits grouped by thousands with commas: 5000000 -> "5,000,000", -1234 -> "-1,234".
std::string withThousands(int64_t value);
