#pragma once
// The colours of texts a player must read and of the plates behind them. Where
// the ground varies (sand, ice, sky) a text sits on a plate or has a dark rim,
// so it keeps a contrast of 4.5:1 whatever lies under it.
#include "engine/colour.h"

namespace palette {

// Dark and nearly opaque: even over white, light text on it reads.
inline constexpr Colour kTextPlate = 0xf0080808;
inline constexpr Colour kTextPlateBorder = 0x60ffffff;
// The menus' green-grey, light enough for a dark plate.
inline constexpr Colour kLabel = 0xff8cc8a0;
// A rank's name.
inline constexpr Colour kRank = 0xff8080ff;
// A note or a failure that the player should see (amber).
inline constexpr Colour kNotice = 0xff40c8ff;
// The score and the clock: green fading into a light red.
inline constexpr Colour kHudTop = 0xff00ff00;
inline constexpr Colour kHudBottom = 0xff6060f0;
inline constexpr Colour kHudPending = 0xff7070ff;

// The map window's list, on its near-black well: main folders amber, the rest light grey.
inline constexpr Colour kListWell = 0xff070808;
inline constexpr Colour kMapFolder = 0xff40c8ff;
inline constexpr Colour kMapEntry = 0xffd8d0d0;
inline constexpr Colour kMapDamaged = 0xff7070ff;

}  // namespace palette
