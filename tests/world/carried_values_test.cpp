// The carry-over file is the player's to edit: whatever it says, the pilot
// starts the mission with values the game itself could have given him.
#include <gtest/gtest.h>

#include <limits>

#include "map_fixture.h"
#include "progression/profile_map_system.h"
#include "shell/settings.h"
#include "world/carried_values.h"

// Several rules meet in this table. Too large is cut to the maximum, as speed 1000 to 3.0. A speed
// that is too low, unreadable or not finite becomes 1.8, so "inf" does not count as fast. Health
// outside its range becomes the default passed in, here 3. A decimal comma is accepted as well as
// a point.
TEST(CarriedValues, EveryValueIsClampedToItsGameRange) {
  struct Case {
    const char* key;
    const char* text;
    double want;
  };
  const Case cases[] = {
      {"speed", "2.25", 2.25},
      {"speed", "2,4", 2.4},
      {"speed", "1000", 3.0},
      {"speed", "1e30", 3.0},
      {"speed", "-5", 1.8},
      {"speed", "0", 1.8},
      {"speed", "nan", 1.8},
      {"speed", "inf", 1.8},
      {"speed", "-inf", 1.8},
      {"speed", "fast", 1.8},
      {"health", "2", 2},
      {"health", "-4", 3},
      {"health", "0", 3},
      {"health", "1000", 3},
      {"lives", "-2", 0},
      {"lives", "7", 7},
      {"lives", "2147483647", 99},
      {"bomb_power", "0", 1},
      {"bomb_power", "-9", 1},
      {"bomb_power", "999", 255},
      {"bombs_count", "-1", 0},
      {"bombs_count", "300", 255},
      {"dist_bombs_count", "-3", 0},
      {"scores_fact", "-5", 0},
      {"scores_fact", "2147483647", kCarriedScoreMax},
      {"scores_inc", "-1", 0},
      {"scores_show", "2000000000", kCarriedScoreMax},
  };
  for (const Case& c : cases) {
    IniFile ini;
    ini.WriteString("player", c.key, c.text);
    const CarriedValues v = ReadCarriedValues(ini, 3);
    const std::string key = c.key;
    // The pop-up value answers for scores_show, the one key without a line of its own below. A key
    // added to the table needs its own line, or it is checked against this value.
    double got = v.popup;
    if (key == "speed") got = v.speed;
    if (key == "health") got = v.health;
    if (key == "lives") got = v.lives;
    if (key == "bomb_power") got = v.bomb_power;
    if (key == "bombs_count") got = v.bomb_limit;
    if (key == "dist_bombs_count") got = v.remote_stock;
    if (key == "scores_fact") got = v.score;
    if (key == "scores_inc") got = v.pending;
    EXPECT_NEAR(got, c.want, 1e-6) << c.key << "=" << c.text;
  }
}

TEST(CarriedValues, HealthFollowsTheConsolesDefaultHealth) {
  IniFile ini;
  ini.WriteInteger("player", "health", 6);
  EXPECT_EQ(ReadCarriedValues(ini, 8).health, 6);  // the console raised it: six is reachable
  EXPECT_EQ(ReadCarriedValues(ini, 3).health, 3);
  ini.WriteInteger("player", "health", 0);
  // Zero health is refilled to the default, not just lifted to the lowest living value.
  EXPECT_EQ(ReadCarriedValues(ini, 8).health, 8);
  EXPECT_EQ(ReadCarriedValues(ini, -2).health, 1);  // a silly default still starts alive
}

// Takes bad values the whole way, from the file's text to the player standing in a loaded map.
TEST(CarriedValues, SillyFileStartsASaneMission) {
  MapGame t;
  WriteMap(t.dir, "data/maps/single/Map_001.map", RingMap(1));
  IniFile ini;
  ini.WriteString("player", "speed", "1e30");
  ini.WriteInteger("player", "health", -4);
  ini.WriteInteger("player", "lives", -2);
  t.g.state.map_file = "data\\maps\\single\\Map_001.map";
  // The carry-over has to be written before the map is read, because reading the map is what hands
  // these values to the pilot.
  ASSERT_TRUE(WriteCarryOver(t.g, t.g.state.map_file, ini));
  ASSERT_TRUE(t.Read("data\\maps\\single\\Map_001.map"));
  const Player& p = t.g.mission.players.p[1];
  EXPECT_FLOAT_EQ(p.speed, kCarriedSpeedMax);
  EXPECT_EQ(p.health, 3);
  EXPECT_EQ(p.lives, 0);
}
