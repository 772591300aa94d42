#pragma once
#include <cstdint>

struct Game;

enum class MonsterKind : uint8_t {
  Enemy1 = 1, Enemy2, Enemy3, Enemy4, Enemy5, Enemy6, Enemy7, Enemy8, Enemy9, Enemy10, Enemy11, Enemy12,
  Enemy13, Enemy15 = 15, Enemy16
};

// The per-tick update of one monster family; Enemy13 has two stages.
void UpdateMonsterKind(Game& g, MonsterKind kind, int stage = 0);
void DrawMonsterKind(Game& g, MonsterKind kind, int stage = 0);
void DrawNameLabels(Game& g, MonsterKind kind);
void UpdateMines(Game& g);
void DrawMines(Game& g);
void UpdateRayEffects(Game& g);
void DrawRayEffects(Game& g);
void UpdateSpits(Game& g);
void DrawSpits(Game& g);
void UpdateFlames(Game& g);
void DrawFlames(Game& g);
void CreateRayEffectList(Game& g);
