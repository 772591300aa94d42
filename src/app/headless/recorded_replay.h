#pragma once
#include <string>

#include "app/headless/session.h"

// --replay: plays a replay the game recorded and checks it ends in the state
// the game ended in. The run starts the recorded map from the menu as a player
// would; as the map loads, the values the recording pinned take over. Exit code:
// 0 on the recorded state, 1 on a difference, 2 for a file it refuses.
int PlayRecordedReplay(const HeadlessOptions& o, const std::string& replay_file);
