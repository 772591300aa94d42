#pragma once
// The list kinds that do not hunt like the hunters, and the hooks through
// which the shared framework hands them their turn. Private to monsters/.
#include <vector>

#include "game/game.h"

void SortMonsterList(std::vector<Monster>& list);

void UpdateBroodMothers(Game& g);
void DrawBroodMothers(Game& g);
void HitBroodMothersByBlast(Game& g, const Rect& hit_rect, bool by_player);

// `head` is a filled common record; the body starts stacked on its cell.
void AddCrawler(Game& g, const Monster& head);
void UpdateCrawlers(Game& g);
void DrawCrawlers(Game& g);
void HitCrawlersByBlast(Game& g, const Rect& hit_rect, bool by_player);

// True when `kind` is one of these families (and the call was handled).
bool IsOwnFamily(MonsterKind kind);
bool UpdateOwnFamily(Game& g, MonsterKind kind);
bool DrawOwnFamily(Game& g, MonsterKind kind);
bool HitOwnFamilyByBlast(Game& g, MonsterKind kind, const Rect& hit_rect, bool by_player);
