#pragma once
// Plays a versus match: seats the pilots on the arena's starts, counts who is
// left standing, credits each blast's owner, closes the arena ring by ring once
// the round time runs out, and moves on from round to round.
#include <string>

#include "versus/versus_match.h"

struct Game;

// Seats 1 keyboard 1 and 2 a normal bot, three rounds on the first arena.
VersusSetup DefaultVersusSetup();
// The game path of an arena name ("crossroads", or "replay/duel" for a test arena);
// empty for a name that is not a plain one.
std::string VersusArenaPath(const std::string& arena);
// Names with fewer than two seats taken, or a bad arena, give the reason and start nothing.
bool StartVersusMatch(Game& g, const VersusSetup& setup, std::string& why);
// Called by the mission switch once a versus arena is loaded: places the pilots.
void StartVersusRound(Game& g);
// Once per mission tick after the bots: Remote seats take the commands the network brought.
void FeedRemoteSeats(Game& g);
// A networked match lost the peer of pilot `i`: from now on a bot of `skill` plays it.
void SeatBotFromNow(Game& g, int i, BotSkill skill);
// Once per mission tick, after the blasts.
void VersusTick(Game& g);
// The arena stands still between rounds and after the last one.
bool VersusHolds(const Game& g);
void EndVersusMatch(Game& g);
// "versus=R,W1-W2-W3-W4,WINNER,K1-..,S1-..,D1-..": the round, rounds won, the match's
// winner (0: none yet), kills, self-kills and deaths per seat.
std::string VersusSummary(const Game& g);
