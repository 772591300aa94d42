#pragma once
#include <string>

#include "app/headless/session.h"

// --replay: plays a replay the game recorded and checks it ends in the state
// the game ended in. The run starts the recorded map from the menu as a player
// would; as the map loads, the values the recording pinned take over. Exit code:
// 0 on the recorded state, 1 on a difference, 2 for a file it refuses.
// `to_results`: then the mission runs on, with no more input, until the results
// panel opens, and stdout gets "result=won|failed score=N seconds=N map=NAME
// diff=N story=0|1"; 3 when the panel does not open soon after the recording's end
// (the recording did not end with the mission).
int PlayRecordedReplay(const HeadlessOptions& o, const std::string& replay_file, bool to_results = false);
