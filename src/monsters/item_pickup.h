#pragma once
// Items lying on the floor that monsters take too.
#include "engine/rect.h"

struct Game;

// A first-stage bomber touching `item_box` eats the item: a fire item raises
// its bomb power, a bomb item its bomb count. True when one did.
bool BomberEatsItem(Game& g, const Rect& item_box, bool fire);
