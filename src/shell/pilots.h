#pragma once
// How many pilots share an arena: one or two in missions, up to four in versus.
inline constexpr int kMaxPilots = 4;
