#include "resources/image_loading.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "formats/bitmap.h"
#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "formats/font_archive.h"
#include "game/game.h"

namespace {

using K = MonsterKind;
using S = KindSheet;
namespace keys = scramble_keys;

constexpr uint16_t kPlain = 0;
constexpr uint16_t kMenu = keys::kMenuAndPlayer;
constexpr uint16_t kCursor = keys::kCursorConsole;
constexpr uint16_t kBlast = keys::kExplosionWalls;
constexpr uint16_t kOther = keys::kOther;

// Sizes: pattern, then texture (the same when the table gives one size).
constexpr ImageSpec Img(const char* file, int pw, int ph, int tw, int th, uint16_t key = kPlain, int format = 5) {
  return {file, pw, ph, tw, th, key, format};
}
constexpr ImageSpec Img(const char* file, int pw, int ph, uint16_t key = kPlain, int format = 5) {
  return {file, pw, ph, pw, ph, key, format};
}

const SlotSpec kStartup[] = {
    {&Images::arrow_hint, Img("data\\graph\\menu\\arrkey.ajpg", 128, 84, 128, 128)},
    {&Images::space_hint, Img("data\\graph\\menu\\spacekey.ajpg", 200, 39, 256, 64)},
    {&Images::medal_sheet, Img("data\\graph\\menu\\medails.ajpg", 96, 164, 1024, 512)},
};

const SlotSpec kMedalIcons[] = {
    {&Images::medal_gold, Img("data\\graph\\other\\medails\\gold.tga", 20, 20, 32, 32)},
    {&Images::medal_silver, Img("data\\graph\\other\\medails\\silver.tga", 20, 20, 32, 32)},
    {&Images::medal_bronze, Img("data\\graph\\other\\medails\\bronze.tga", 20, 20, 32, 32)},
};
constexpr SlotSpec kConnect = {&Images::connect, Img("data\\graph\\other\\connect.tga", 24, 24, 32, 32, kOther)};
constexpr SlotSpec kIcoKeys = {&Images::ico_keys, Img("data\\graph\\menu\\ico_keys.tga", 40, 28, 64, 32)};
constexpr SlotSpec kIcoMouse = {&Images::ico_mouse, Img("data\\graph\\menu\\ico_mouse.tga", 26, 40, 32, 64)};
constexpr SlotSpec kExplosion = {&Images::explosion, Img("data\\graph\\explosion.tga", 128, 128, kBlast)};
constexpr SlotSpec kSmoke = {&Images::smoke, Img("data\\graph\\other\\smoke.tga", 64, 64, kOther)};
constexpr SlotSpec kRay02 = {&Images::ray_02, Img("data\\graph\\other\\ray_02.tga", 64, 64, kOther)};

const SlotSpec kSystem[] = {
    {&Images::menu_background, Img("data\\graph\\menu\\main.jpg", 800, 600, 1024, 1024, kMenu, 7)},
    {&Images::cursors, Img("data\\system\\cursors.tga", 35, 20, 256, 32, kCursor)},
    {&Images::console_bg, Img("data\\system\\console.jpg", 128, 128, kCursor, 7)},
    {&Images::console_tab, Img("data\\system\\short_cut.tga", 22, 17, 32, 32)},
    {&Images::gui_header, Img("data\\system\\gui2\\header.tga", 24, 23, 128, 32)},
    {&Images::gui_border, Img("data\\system\\gui2\\border.tga", 24, 24, 128, 128)},
    {&Images::gui_scroll, Img("data\\system\\gui2\\scroll.tga", 14, 14, 16, 16)},
    {&Images::gui_scrollbar, Img("data\\system\\gui2\\scrollbar.tga", 12, 18, 16, 32)},
    {&Images::gui_folder, Img("data\\system\\gui2\\folder.tga", 13, 12, 16, 16)},
    kMedalIcons[0],
    kMedalIcons[1],
    kMedalIcons[2],
    kConnect,
    {&Images::menu_scroll_down, Img("data\\graph\\menu\\gui\\scroll_down.tga", 25, 37, 64, 64)},
    {&Images::menu_scroll_up, Img("data\\graph\\menu\\gui\\scroll_up.tga", 25, 35, 64, 64)},
    {&Images::menu_scroll_center, Img("data\\graph\\menu\\gui\\scroll_center.tga", 25, 58, 64, 64)},
    {&Images::menu_main_part, Img("data\\graph\\menu\\gui\\main_part.tga", 237, 300, 512, 512)},
    {&Images::menu_button, Img("data\\graph\\menu\\menu_button.ajpg", 220, 110, 256, 256)},
};

// Up to gate_02; the bomb set follows, then kMissionAfterBombs.
const SlotSpec kMission[] = {
    {&Images::excrements, Img("data\\graph\\other\\excrements.tga", 48, 48, 128, 64, kOther)},
    {&Images::worm, Img("data\\graph\\other\\worm.tga", 16, 16, 256, 16, kOther)},
    kExplosion,
    {&Images::blood_box, Img("data\\graph\\other\\blood_box.tga", 48, 48, 256, 256, kOther)},
    {&Images::gibs_box, Img("data\\graph\\other\\gibs_box.tga", 24, 24, 128, 128, kOther)},
    {&Images::wall_01, Img("data\\graph\\walls\\wall_01.tga", 48, 48, 256, 64, kBlast)},
    {&Images::wall_01_ice, Img("data\\graph\\walls\\wall_01_ice.tga", 48, 48, 256, 64, kBlast)},
    {&Images::wall_02, Img("data\\graph\\walls\\wall_02.tga", 48, 48, 128, 128, kBlast)},
    {&Images::chunck_01, Img("data\\graph\\other\\chunck_01.tga", 28, 28, 256, 128, kOther)},
    {&Images::chunck_02, Img("data\\graph\\other\\chunck_02.tga", 32, 32, 128, 128, kOther)},
    {&Images::chunck_03, Img("data\\graph\\other\\chunck_03.tga", 16, 16, 32, 32, kOther)},
    {&Images::player_gui, Img("data\\graph\\menu\\player_gui.ajpg", 160, 150, 512, 512)},
    {&Images::light, Img("data\\graph\\other\\light.tga", 64, 64, kOther)},
    {&Images::inventory, Img("data\\graph\\menu\\inventory.ajpg", 277, 147, 512, 256)},
    {&Images::gate_01, Img("data\\graph\\objects\\gate_01.tga", 48, 48, 256, 256, kMenu)},
    {&Images::gate_02, Img("data\\graph\\objects\\gate_02.tga", 48, 48, 256, 256, kMenu)},
};
const SlotSpec kMissionAfterBombs[] = {
    kSmoke,
    {&Images::flame, Img("data\\graph\\other\\flame.tga", 128, 128, 512, 512, kOther, 7)},
    {&Images::rare, Img("data\\graph\\rare\\rare2.ajpg", 128, 128)},
    {&Images::shipes, Img("data\\graph\\other\\shipes.tga", 48, 48, 256, 128, kOther)},
    kConnect,
    {&Images::ray_01, Img("data\\graph\\other\\ray_01.ajpg", 64, 64)},
    kRay02,
    {&Images::ray_03, Img("data\\graph\\other\\ray_03.ajpg", 64, 64)},
    kMedalIcons[0],
    kMedalIcons[1],
    kMedalIcons[2],
    kIcoKeys,
    kIcoMouse,
};
// The whole mission group as one list, for the table accessor and the free.
std::vector<SlotSpec> MissionList() {
  std::vector<SlotSpec> all(std::begin(kMission), std::end(kMission));
  all.insert(all.end(), std::begin(kMissionAfterBombs), std::end(kMissionAfterBombs));
  return all;
}

const SlotSpec kMinigame1[] = {
    kIcoKeys,
    kIcoMouse,
    {&Images::mg1_space_bmp, Img("data\\graph\\minigame1\\space.bmp", 300, 300, 512, 512, kPlain, 1)},
    {&Images::mg1_space, Img("data\\graph\\minigame1\\space.tga", 200, 200, 256, 256)},
    {&Images::mg1_asteroid, Img("data\\graph\\minigame1\\asteroid_1.ajpg", 128, 128)},
    {&Images::mg1_chunks, Img("data\\graph\\minigame1\\chuncks.ajpg", 128, 128, 256, 512)},
    {&Images::mg1_mars, Img("data\\graph\\minigame1\\mars.ajpg", 256, 256)},
    {&Images::mg1_ship_hud, Img("data\\graph\\menu\\ship_hud.ajpg", 265, 106, 512, 128)},
    kExplosion,
    {&Images::mg1_ship, Img("data\\graph\\minigame1\\ship.ajpg", 128, 128, 1024, 1024)},
    kRay02,
    kSmoke,
};

const SlotSpec kMinigame2[] = {
    kIcoKeys,
    kIcoMouse,
    {&Images::mg2_ground_jpg, Img("data\\graph\\minigame2\\ground.jpg", 512, 512, kMenu, 7)},
    {&Images::mg2_ground, Img("data\\graph\\minigame2\\ground.ajpg", 256, 256, 512, 256)},
    {&Images::mg2_player, Img("data\\graph\\minigame2\\player.tga", 64, 96, 64, 128, kMenu)},
    {&Images::mg2_stones, Img("data\\graph\\minigame2\\stones.ajpg", 96, 96, 256, 256)},
    {&Images::mg2_chunks, Img("data\\graph\\minigame2\\chunks.ajpg", 48, 48, 128, 128)},
    kExplosion,
    kSmoke,
};

const SlotSpec kBonus[] = {
    {&Images::fire_plus, Img("data\\graph\\bonus\\fire_plus.ajpg", 48, 48, 256, 512)},
    {&Images::health_plus, Img("data\\graph\\bonus\\health_plus.ajpg", 48, 48, 256, 256)},
    {&Images::bomb_plus, Img("data\\graph\\bonus\\bomb_plus.ajpg", 48, 48, 256, 256)},
    {&Images::speed_plus, Img("data\\graph\\bonus\\speed_plus.ajpg", 64, 64, 256, 512)},
    {&Images::dist_bomb, Img("data\\graph\\bonus\\dist_bomb.ajpg", 48, 48, 256, 256)},
    {&Images::freeze, Img("data\\graph\\bonus\\freeze.ajpg", 64, 64, 256, 256)},
    {&Images::push_bomb, Img("data\\graph\\bonus\\push_bomb.ajpg", 48, 48, 256, 256)},
    {&Images::live_plus, Img("data\\graph\\bonus\\live_plus.ajpg", 48, 48, 256, 512)},
    {&Images::scores_50, Img("data\\graph\\bonus\\50_scores.ajpg", 32, 32)},
    {&Images::scores_100, Img("data\\graph\\bonus\\100_scores.ajpg", 64, 64)},
    {&Images::scores_200, Img("data\\graph\\bonus\\200_scores.ajpg", 48, 48, 64, 64)},
    {&Images::stop_bomb, Img("data\\graph\\bonus\\stop_bomb.ajpg", 48, 48, 256, 512)},
    {&Images::bonus_ticks, Img("data\\graph\\bonus\\bonus_ticks.ajpg", 48, 48, 64, 64)},
    {&Images::lemon, Img("data\\graph\\bonus\\lemon.ajpg", 48, 48, 256, 256)},
    {&Images::freeze_effect, Img("data\\graph\\other\\freeze.ajpg", 96, 96, 256, 256)},
    {&Images::freeze_chunck, Img("data\\graph\\other\\freeze_chunck.ajpg", 32, 32, 64, 64)},
};

const SlotSpec kPlayer[] = {
    {&Images::player_go_up, Img("data\\graph\\player\\go_up.tga", 48, 64, 256, 256, kMenu)},
    {&Images::player_go_down, Img("data\\graph\\player\\go_down.tga", 48, 64, 256, 256, kMenu)},
    {&Images::player_go_left, Img("data\\graph\\player\\go_left.tga", 48, 64, 256, 256, kMenu)},
    {&Images::player_go_right, Img("data\\graph\\player\\go_right.tga", 48, 64, 256, 256, kMenu)},
    {&Images::player2_go_up, Img("data\\graph\\player\\p2_go_up.tga", 48, 64, 256, 256, kMenu)},
    {&Images::player2_go_down, Img("data\\graph\\player\\p2_go_down.tga", 48, 64, 256, 256, kMenu)},
    {&Images::player2_go_left, Img("data\\graph\\player\\p2_go_left.tga", 48, 64, 256, 256, kMenu)},
    {&Images::player2_go_right, Img("data\\graph\\player\\p2_go_right.tga", 48, 64, 256, 256, kMenu)},
};

const SlotSpec kWeather[] = {
    {&Images::rain, Img("data\\graph\\rain.tga", 64, 64, kOther)},
    {&Images::fog, Img("data\\graph\\fog.tga", 256, 256, kOther)},
};

const SlotSpec kBombs[] = {
    {&Images::bomb, Img("data\\graph\\bomb.tga", 48, 48, 256, 128, kOther)},
    {&Images::bomb2, Img("data\\graph\\bomb2.ajpg", 48, 48, 128, 128)},
    {&Images::bomb_chunck_01, Img("data\\graph\\other\\bomb_chunck_01.tga", 32, 32, 128, 128, kOther)},
    {&Images::bomb_chunck_02, Img("data\\graph\\other\\bomb_chunck_02.tga", 32, 32, 128, 128, kOther)},
    {&Images::bomb_chunck_03, Img("data\\graph\\other\\bomb_chunck_03.tga", 32, 32, 128, 128, kOther)},
    {&Images::bomb_chunck_04, Img("data\\graph\\other\\bomb_chunck_04.tga", 32, 32, 128, 128, kOther)},
};

const SlotSpec kFinalScene[] = {
    {&Images::final_stars, Img("data\\graph\\final\\stars.ajpg", 256, 256)},
    {&Images::final_mars, Img("data\\graph\\final\\mars.ajpg", 512, 512)},
    {&Images::final_planet, Img("data\\graph\\final\\planet.ajpg", 256, 256)},
    {&Images::final_blur, Img("data\\graph\\final\\blur.jpg", 512, 512)},
    {&Images::final_ship, Img("data\\graph\\final\\ship.ajpg", 64, 64, 256, 256)},
    {&Images::final_asteroids, Img("data\\graph\\final\\asteroids.ajpg", 32, 32, 128, 128)},
    kRay02,
};

// Monster kinds. Sheets without an extension in the tables are AJPG files.
constexpr ImageSpec kSalivaDrop = Img("data\\graph\\other\\saliva.tga", 16, 16, kOther, 7);
constexpr ImageSpec kEmber = Img("data\\graph\\other\\ember_small.tga", 32, 32, kOther, 7);

const KindSheetSpec kWandererSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy1\\go_up.ajpg", 48, 48, 256, 256)},
    {S::GoDown, Img("data\\graph\\enemy1\\go_down.ajpg", 48, 48, 256, 256)},
    {S::GoLeft, Img("data\\graph\\enemy1\\go_left.ajpg", 48, 48, 256, 256)},
    {S::GoRight, Img("data\\graph\\enemy1\\go_right.ajpg", 48, 48, 256, 256)},
    {S::Dead, Img("data\\graph\\enemy1\\dead_1.ajpg", 48, 48, 64, 64)},
};
const KindSheetSpec kShootingRobotSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy2\\go_up.ajpg", 64, 64, 256, 256)},
    {S::GoDown, Img("data\\graph\\enemy2\\go_down.ajpg", 64, 64, 256, 256)},
    {S::GoLeft, Img("data\\graph\\enemy2\\go_left.ajpg", 64, 64, 256, 256)},
    {S::GoRight, Img("data\\graph\\enemy2\\go_right.ajpg", 64, 64, 256, 256)},
    {S::Dead, Img("data\\graph\\enemy2\\dead_1.ajpg", 64, 64, 128, 128)},
    {S::FireUp, Img("data\\graph\\enemy2\\fire_up.ajpg", 64, 64, 128, 128)},
    {S::FireDown, Img("data\\graph\\enemy2\\fire_down.ajpg", 64, 64, 128, 128)},
    {S::FireLeft, Img("data\\graph\\enemy2\\fire_left.ajpg", 64, 64, 128, 128)},
    {S::FireRight, Img("data\\graph\\enemy2\\fire_right.ajpg", 64, 64, 128, 128)},
    // the shot the robot fires, one pattern per direction (particle kind 11)
    {S::Fire, Img("data\\graph\\enemy2\\fire.ajpg", 64, 64, 128, 128)},
};
const KindSheetSpec kSalivaSpitterSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy3\\go_up.ajpg", 64, 64, 256, 512)},
    {S::GoDown, Img("data\\graph\\enemy3\\go_down.ajpg", 64, 64, 256, 512)},
    {S::GoLeft, Img("data\\graph\\enemy3\\go_left.ajpg", 64, 64, 256, 512)},
    {S::GoRight, Img("data\\graph\\enemy3\\go_right.ajpg", 64, 64, 256, 512)},
    {S::Dead, Img("data\\graph\\enemy3\\dead_1.ajpg", 64, 64)},
    {S::FireUp, Img("data\\graph\\enemy3\\fire_up.ajpg", 64, 64, 256, 256)},
    {S::FireDown, Img("data\\graph\\enemy3\\fire_down.ajpg", 64, 64, 256, 256)},
    {S::FireLeft, Img("data\\graph\\enemy3\\fire_left.ajpg", 64, 64, 256, 256)},
    {S::FireRight, Img("data\\graph\\enemy3\\fire_right.ajpg", 64, 64, 256, 256)},
    {S::Saliva, Img("data\\graph\\enemy3\\saliva.ajpg", 16, 16)},
    {S::SalivaDrop, kSalivaDrop},
};
const KindSheetSpec kFireRayHunterSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy4\\go_up.ajpg", 64, 64, 512, 256)},
    {S::GoDown, Img("data\\graph\\enemy4\\go_down.ajpg", 64, 64, 512, 256)},
    {S::GoLeft, Img("data\\graph\\enemy4\\go_left.ajpg", 64, 64, 512, 256)},
    {S::GoRight, Img("data\\graph\\enemy4\\go_right.ajpg", 64, 64, 512, 256)},
    {S::FireUp, Img("data\\graph\\enemy4\\fire_up.ajpg", 64, 64, 512, 256)},
    {S::FireDown, Img("data\\graph\\enemy4\\fire_down.ajpg", 64, 64, 512, 256)},
    {S::FireLeft, Img("data\\graph\\enemy4\\fire_left.ajpg", 64, 64, 512, 256)},
    {S::FireRight, Img("data\\graph\\enemy4\\fire_right.ajpg", 64, 64, 512, 256)},
    {S::Dead, Img("data\\graph\\enemy4\\dead_1.ajpg", 64, 64)},
};
const KindSheetSpec kHunterSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy5\\go_up.ajpg", 48, 48, 512, 256)},
    {S::GoDown, Img("data\\graph\\enemy5\\go_down.ajpg", 48, 48, 512, 256)},
    {S::GoLeft, Img("data\\graph\\enemy5\\go_left.ajpg", 48, 48, 512, 256)},
    {S::GoRight, Img("data\\graph\\enemy5\\go_right.ajpg", 48, 48, 512, 256)},
    {S::Dead, Img("data\\graph\\enemy5\\dead_1.ajpg", 48, 48, 64, 64)},
};
const KindSheetSpec kBroodlingSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy6\\go_up.ajpg", 64, 64, 256, 256)},
    {S::GoDown, Img("data\\graph\\enemy6\\go_down.ajpg", 64, 64, 256, 256)},
    {S::GoLeft, Img("data\\graph\\enemy6\\go_left.ajpg", 64, 64, 256, 256)},
    {S::GoRight, Img("data\\graph\\enemy6\\go_right.ajpg", 64, 64, 256, 256)},
    {S::Dead, Img("data\\graph\\enemy6\\dead_1.ajpg", 64, 64)},
};
const KindSheetSpec kToughHunterSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy7\\go_up.ajpg", 96, 96, 512, 512)},
    {S::GoDown, Img("data\\graph\\enemy7\\go_down.ajpg", 96, 96, 512, 512)},
    {S::GoLeft, Img("data\\graph\\enemy7\\go_left.ajpg", 96, 96, 512, 512)},
    {S::GoRight, Img("data\\graph\\enemy7\\go_right.ajpg", 96, 96, 512, 512)},
    {S::Dead, Img("data\\graph\\enemy7\\dead_1.ajpg", 96, 96, 128, 128)},
};
const KindSheetSpec kEmberSpitterSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy8\\go_up.ajpg", 64, 64, 256, 512)},
    {S::GoDown, Img("data\\graph\\enemy8\\go_down.ajpg", 64, 64, 256, 512)},
    {S::GoLeft, Img("data\\graph\\enemy8\\go_left.ajpg", 64, 64, 256, 512)},
    {S::GoRight, Img("data\\graph\\enemy8\\go_right.ajpg", 64, 64, 256, 512)},
    {S::Dead, Img("data\\graph\\enemy8\\dead_1.ajpg", 64, 64)},
    {S::FireUp, Img("data\\graph\\enemy8\\fire_up.ajpg", 64, 64, 256, 256)},
    {S::FireDown, Img("data\\graph\\enemy8\\fire_down.ajpg", 64, 64, 256, 256)},
    {S::FireLeft, Img("data\\graph\\enemy8\\fire_left.ajpg", 64, 64, 256, 256)},
    {S::FireRight, Img("data\\graph\\enemy8\\fire_right.ajpg", 64, 64, 256, 256)},
    {S::Ember, kEmber},
};
const KindSheetSpec kBroodMotherSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy9\\go_up.ajpg", 128, 128, 512, 512)},
    {S::GoDown, Img("data\\graph\\enemy9\\go_down.ajpg", 128, 128, 512, 512)},
    {S::GoLeft, Img("data\\graph\\enemy9\\go_left.ajpg", 128, 128, 512, 512)},
    {S::GoRight, Img("data\\graph\\enemy9\\go_right.ajpg", 128, 128, 512, 512)},
    {S::Dead, Img("data\\graph\\enemy9\\dead_1.ajpg", 128, 128)},
};
const KindSheetSpec kMineLayerSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy10\\go_up.ajpg", 96, 96, 512, 512)},
    {S::GoDown, Img("data\\graph\\enemy10\\go_down.ajpg", 96, 96, 512, 512)},
    {S::GoLeft, Img("data\\graph\\enemy10\\go_left.ajpg", 96, 96, 512, 512)},
    {S::GoRight, Img("data\\graph\\enemy10\\go_right.ajpg", 96, 96, 512, 512)},
    {S::FireUp, Img("data\\graph\\enemy10\\fire_up.ajpg", 96, 96, 512, 512)},
    {S::FireDown, Img("data\\graph\\enemy10\\fire_down.ajpg", 96, 96, 512, 512)},
    {S::FireLeft, Img("data\\graph\\enemy10\\fire_left.ajpg", 96, 96, 512, 512)},
    {S::FireRight, Img("data\\graph\\enemy10\\fire_right.ajpg", 96, 96, 512, 512)},
    {S::Dead, Img("data\\graph\\enemy10\\dead_1.ajpg", 96, 96, 128, 128)},
    {S::Mine, Img("data\\graph\\enemy10\\mine.ajpg", 96, 96, 128, 128)},
};
const KindSheetSpec kFlameCasterSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy11\\go_up.ajpg", 96, 96, 512, 512)},
    {S::GoDown, Img("data\\graph\\enemy11\\go_down.ajpg", 96, 96, 512, 512)},
    {S::GoLeft, Img("data\\graph\\enemy11\\go_left.ajpg", 96, 96, 512, 512)},
    {S::GoRight, Img("data\\graph\\enemy11\\go_right.ajpg", 96, 96, 512, 512)},
    {S::FireUp, Img("data\\graph\\enemy11\\fire_up.ajpg", 96, 96, 512, 512)},
    {S::FireDown, Img("data\\graph\\enemy11\\fire_down.ajpg", 96, 96, 512, 512)},
    {S::FireLeft, Img("data\\graph\\enemy11\\fire_left.ajpg", 96, 96, 512, 512)},
    {S::FireRight, Img("data\\graph\\enemy11\\fire_right.ajpg", 96, 96, 512, 512)},
    {S::Dead, Img("data\\graph\\enemy11\\dead_1.ajpg", 96, 96, 128, 128)},
};
const KindSheetSpec kSegmentedCrawlerSheets[] = {
    {S::Body, Img("data\\graph\\enemy12\\body.ajpg", 64, 64, 256, 256)},
    {S::Head, Img("data\\graph\\enemy12\\head.ajpg", 64, 64, 256, 256)},
};
const KindSheetSpec kBomberSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy13\\go_up.ajpg", 54, 72, 256, 512)},
    {S::GoDown, Img("data\\graph\\enemy13\\go_down.ajpg", 54, 72, 256, 512)},
    {S::GoLeft, Img("data\\graph\\enemy13\\go_left.ajpg", 54, 72, 256, 512)},
    {S::GoRight, Img("data\\graph\\enemy13\\go_right.ajpg", 54, 72, 256, 512)},
    {S::ScUp, Img("data\\graph\\enemy13\\sc_up.ajpg", 90, 90, 512, 512)},
    {S::ScDown, Img("data\\graph\\enemy13\\sc_down.ajpg", 90, 90, 512, 512)},
    {S::ScLeft, Img("data\\graph\\enemy13\\sc_left.ajpg", 90, 90, 512, 512)},
    {S::ScRight, Img("data\\graph\\enemy13\\sc_right.ajpg", 90, 90, 512, 512)},
    {S::Chunk1, Img("data\\graph\\enemy13\\chunck_1.ajpg", 32, 32, 128, 128)},
    {S::Chunk2, Img("data\\graph\\enemy13\\chunck_2.ajpg", 32, 32, 128, 128)},
    {S::Chunk3, Img("data\\graph\\enemy13\\chunck_3.ajpg", 32, 32, 128, 128)},
    {S::Dead, Img("data\\graph\\enemy13\\dead.ajpg", 90, 90, 128, 128)},
    {S::Bomb, Img("data\\graph\\enemy13\\bomb.tga", 48, 48, 128, 256, kOther)},
};
const KindSheetSpec kSpittingBossSheets[] = {
    {S::Calm, Img("data\\graph\\enemy15\\calm.ajpg", 256, 256, 1024, 1024)},
    {S::Fire, Img("data\\graph\\enemy15\\fire.ajpg", 256, 256, 1024, 1024)},
    {S::Death, Img("data\\graph\\enemy15\\death.ajpg", 256, 256, 1024, 1024)},
    {S::Ember, kEmber},
    {S::Saliva, Img("data\\graph\\enemy3\\saliva.ajpg", 16, 16)},
    {S::SalivaDrop, kSalivaDrop},
};
const KindSheetSpec kRevivingGiantSheets[] = {
    {S::GoUp, Img("data\\graph\\enemy16\\go_up.ajpg", 192, 192, 1024, 1024)},
    {S::GoDown, Img("data\\graph\\enemy16\\go_down.ajpg", 192, 192, 1024, 1024)},
    {S::GoLeft, Img("data\\graph\\enemy16\\go_left.ajpg", 192, 192, 1024, 1024)},
    {S::GoRight, Img("data\\graph\\enemy16\\go_right.ajpg", 192, 192, 1024, 1024)},
    {S::FireUp, Img("data\\graph\\enemy16\\fire_up.ajpg", 192, 192, 1024, 1024)},
    {S::FireDown, Img("data\\graph\\enemy16\\fire_down.ajpg", 192, 192, 1024, 1024)},
    {S::FireLeft, Img("data\\graph\\enemy16\\fire_left.ajpg", 192, 192, 1024, 1024)},
    {S::FireRight, Img("data\\graph\\enemy16\\fire_right.ajpg", 192, 192, 1024, 1024)},
    {S::Glow, Img("data\\graph\\enemy16\\glow.ajpg", 256, 256)},
    {S::AfterdeathChunks, Img("data\\graph\\enemy16\\afterdeath_chunks.ajpg", 32, 32, 64, 64)},
    {S::DeathParts, Img("data\\graph\\enemy16\\death_parts.ajpg", 128, 128, 256, 256)},
    {S::DeathPartLegs, Img("data\\graph\\enemy16\\death_part_legs.ajpg", 96, 96, 512, 256)},
    {S::CompletelyDead, Img("data\\graph\\enemy16\\completely_dead.ajpg", 192, 192, 256, 256)},
    {S::Explode, Img("data\\graph\\enemy16\\explode.ajpg", 128, 128, 512, 512)},
    {S::DeathMainpart, Img("data\\graph\\enemy16\\death_mainpart.ajpg", 192, 192, 1024, 1024)},
};

constexpr MonsterKind kSurvivalKinds[] = {K::Wanderer,    K::ShootingRobot,    K::SalivaSpitter, K::FireRayHunter,
                                          K::Hunter,      K::Broodling,        K::ToughHunter,   K::MineLayer,
                                          K::FlameCaster, K::SegmentedCrawler, K::Bomber};

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  const std::string tail(suffix);
  if (s.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

int Upload(EngineDevice& device, SpriteImage& image, TBitmapExAJPG& picture, int pattern_w, int pattern_h,
           int texture_w, int texture_h, int format, std::string& error) {
  // A 16-bit format without alpha draws every pixel solid.
  if (format == 1)
    for (uint32_t& p : picture.pixels) p |= 0xFF000000u;
  const int result = device.UploadSprite(image, picture.width, picture.height, picture.pixels.data(), pattern_w,
                                         pattern_h, texture_w, texture_h, format);
  if (result != 0) error = device.ErrorText();
  return result;
}

void LoadList(Game& g, std::span<const SlotSpec> table) {
  for (const SlotSpec& row : table) LoadImageSlot(g, g.images.*row.slot, row.spec);
}

void FreeList(Game& g, std::span<const SlotSpec> table) {
  for (const SlotSpec& row : table) g.device.FreeSprite(g.images.*row.slot);
}

void FreeKind(Game& g, KindImages& kind) {
  if (!kind.loaded) return;
  for (SpriteImage& sheet : kind.sheets) g.device.FreeSprite(sheet);
  kind.loaded = false;
}

// The set loaders: read once, until the mission group is freed.
void LoadSet(Game& g, bool& loaded, std::span<const SlotSpec> table) {
  if (loaded) return;
  LoadList(g, table);
  loaded = true;
}

void FreeSet(Game& g, bool& loaded, std::span<const SlotSpec> table) {
  if (!loaded) return;
  FreeList(g, table);
  loaded = false;
}

// A screen switch that restarts the same map keeps the mission's images.
bool RestartingSameMap(const Game& g) {
  return g.state.restart_same_map && g.state.transition_active &&
         g.state.transition_target == TransitionTarget::ToMission;
}

// One font from an archive file, or an error text.
bool ReadFonts(Game& g, const char* game_path, uint16_t key, std::vector<FontData>& fonts, std::string& error) {
  try {
    std::vector<uint8_t> bytes = ReadFileBytes(g.Path(game_path), kMaxFontFileBytes);
    if (key != kPlain) UnscrambleBytes(bytes, key);
    fonts = ReadFontArchive(bytes.data(), bytes.size());
    return true;
  } catch (const std::exception& e) {
    error = std::string(game_path) + ": " + e.what();
    return false;
  }
}

void PutFont(Game& g, int slot, const FontData& font) {
  g.device.SetFont(slot, font, font.atlas.width, font.atlas.height,
                   font.atlas.pixels.empty() ? nullptr : font.atlas.pixels.data());
}

bool FontError(Game& g, const std::string& text) {
  g.platform.ShowMessageBox("Ferrodune", "Loading font error: " + text, true);
  g.terminate = true;
  return false;
}

}  // namespace

std::span<const SlotSpec> StartupImageTable() { return kStartup; }
std::span<const SlotSpec> SystemImageTable() { return kSystem; }
std::span<const SlotSpec> MissionImageTable() {
  static const std::vector<SlotSpec> all = MissionList();
  return all;
}
std::span<const SlotSpec> Minigame1ImageTable() { return kMinigame1; }
std::span<const SlotSpec> Minigame2ImageTable() { return kMinigame2; }
std::span<const SlotSpec> BonusImageTable() { return kBonus; }
std::span<const SlotSpec> PlayerImageTable() { return kPlayer; }
std::span<const SlotSpec> WeatherImageTable() { return kWeather; }
std::span<const SlotSpec> BombImageTable() { return kBombs; }
std::span<const SlotSpec> FinalSceneImageTable() { return kFinalScene; }
std::span<const MonsterKind> SurvivalKinds() { return kSurvivalKinds; }

std::span<const KindSheetSpec> KindImageTable(MonsterKind kind) {
  switch (kind) {
    case K::Wanderer: return kWandererSheets;
    case K::ShootingRobot: return kShootingRobotSheets;
    case K::SalivaSpitter: return kSalivaSpitterSheets;
    case K::FireRayHunter: return kFireRayHunterSheets;
    case K::Hunter: return kHunterSheets;
    case K::Broodling: return kBroodlingSheets;
    case K::ToughHunter: return kToughHunterSheets;
    case K::EmberSpitter: return kEmberSpitterSheets;
    case K::BroodMother: return kBroodMotherSheets;
    case K::MineLayer: return kMineLayerSheets;
    case K::FlameCaster: return kFlameCasterSheets;
    case K::SegmentedCrawler: return kSegmentedCrawlerSheets;
    case K::Bomber: return kBomberSheets;
    case K::SpittingBoss: return kSpittingBossSheets;
    case K::RevivingGiant: return kRevivingGiantSheets;
  }
  return {};
}

int LoadSprite(EngineDevice& device, SpriteImage& image, const std::string& real_path, int pattern_w, int pattern_h,
               int texture_w, int texture_h, int format, uint16_t key, std::string& error) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(real_path);
  } catch (const std::exception& e) {
    error = e.what();
    return -6;
  }
  TBitmapExAJPG picture;
  try {
    if (key != kPlain) UnscrambleBytes(bytes, key);
    picture.LoadFromMemory(bytes.data(), bytes.size(), real_path);
  } catch (const std::exception& e) {
    error = "\"" + real_path + "\": " + e.what();
    return -7;
  }
  return Upload(device, image, picture, pattern_w, pattern_h, texture_w, texture_h, format, error);
}

int LoadAjpgSprite(EngineDevice& device, SpriteImage& image, const std::string& real_path, int pattern_w, int pattern_h,
                   int texture_w, int texture_h, int format, std::string& error) {
  try {
    TBitmapExAJPG picture;
    LoadAjpgImage(real_path, scramble_keys::kAjpg, picture);
    if (Upload(device, image, picture, pattern_w, pattern_h, texture_w, texture_h, format, error) != 0) return -5;
    return 0;
  } catch (const std::exception& e) {
    error = e.what();
    return -5;
  }
}

int LoadImageSlot(Game& g, SpriteImage& slot, const ImageSpec& spec) {
  ++g.images.files_read;
  const std::string path = g.Path(spec.file);
  std::string error;
  const int result = LoadPictureFile(g.device, slot, path, spec.pattern_w, spec.pattern_h, spec.texture_w,
                                     spec.texture_h, spec.format, spec.key, error);
  slot.name = spec.file;
  if (result != 0) g.errors->PrintLine("Error loading graphics: " + error);
  return result;
}

int LoadPictureFile(EngineDevice& device, SpriteImage& image, const std::string& real_path, int pattern_w,
                    int pattern_h, int texture_w, int texture_h, int format, uint16_t key, std::string& error) {
  const int result =
      EndsWithNoCase(real_path, ".ajpg")
          ? LoadAjpgSprite(device, image, real_path, pattern_w, pattern_h, texture_w, texture_h, format, error)
          : LoadSprite(device, image, real_path, pattern_w, pattern_h, texture_w, texture_h, format, key, error);
  if (result != 0) device.FreeSprite(image);
  return result;
}

void CreateImageSlots(Game& g) { g.images = Images{}; }

void LoadStartupImages(Game& g) { LoadList(g, kStartup); }

bool LoadFonts(Game& g) {
  std::vector<FontData> fonts;
  std::string error;
  if (!ReadFonts(g, "data\\system\\fonts.fnt", scramble_keys::kFonts, fonts, error)) return FontError(g, error);
  if (fonts.empty()) return FontError(g, "data\\system\\fonts.fnt holds no font");
  g.device.ClearFonts();
  for (const FontData& font : fonts)
    g.device.AddFont(font, font.atlas.width, font.atlas.height,
                     font.atlas.pixels.empty() ? nullptr : font.atlas.pixels.data());
  if (g.device.fonts().size() < 3) g.device.fonts().resize(3);

  struct NamedFont {
    int slot;
    const char* file;
    const char* name;
  };
  static constexpr NamedFont kNamed[] = {
      {3, "data\\system\\font2.vtdb", "arialblack.font"},
      {4, "data\\system\\font3.vtdb", "Exocet.font"},
      {5, "data\\system\\font4.vtdb", "Anonymous.font"},
      {6, "data\\system\\font5.vtdb", "Verdana.font"},
  };
  for (const NamedFont& named : kNamed) {
    if (!ReadFonts(g, named.file, kPlain, fonts, error)) return FontError(g, error);
    const FontData* font = FindFont(fonts, named.name);
    if (!font) return FontError(g, std::string("no font \"") + named.name + "\" in " + named.file);
    PutFont(g, named.slot, *font);
    // The big display face rides in the titles' archive; without it the titles' face stands in.
    if (named.slot == 4)
      PutFont(g, kBigDisplayFont, FindFont(fonts, "Exocet_big.font") ? *FindFont(fonts, "Exocet_big.font") : *font);
  }
  return true;
}

void LoadSystemImages(Game& g) { LoadList(g, kSystem); }

void LoadMissionImages(Game& g) {
  if (g.state.restart_same_map) return;
  LoadList(g, kMission);
  LoadBombImages(g);
  LoadList(g, kMissionAfterBombs);
  if (g.state.mode == GameMode::Survival)
    for (MonsterKind kind : kSurvivalKinds) LoadKindImages(g, kind);
}

void LoadMinigame1Images(Game& g) { LoadList(g, kMinigame1); }
void LoadMinigame2Images(Game& g) { LoadList(g, kMinigame2); }
void LoadFinalSceneImages(Game& g) { LoadList(g, kFinalScene); }

void LoadKindImages(Game& g, MonsterKind kind) {
  KindImages& images = g.images.kind(kind);
  if (images.loaded) return;
  for (const KindSheetSpec& row : KindImageTable(kind)) LoadImageSlot(g, images[row.sheet], row.spec);
  images.loaded = true;
}

void LoadBonusImages(Game& g) { LoadSet(g, g.images.bonus_loaded, kBonus); }
void LoadWeatherImages(Game& g) { LoadSet(g, g.images.weather_loaded, kWeather); }
void LoadPlayerImages(Game& g) { LoadSet(g, g.images.player_loaded, kPlayer); }
void LoadBombImages(Game& g) { LoadSet(g, g.images.bomb_loaded, kBombs); }

void FreeMissionImages(Game& g) {
  if (RestartingSameMap(g)) return;
  FreeList(g, kMission);
  FreeList(g, kMissionAfterBombs);  // includes connect and the medal icons
  for (KindImages& kind : g.images.kinds) FreeKind(g, kind);
  FreeSet(g, g.images.bonus_loaded, kBonus);
  FreeSet(g, g.images.player_loaded, kPlayer);
  FreeSet(g, g.images.weather_loaded, kWeather);
  FreeSet(g, g.images.bomb_loaded, kBombs);
  g.device.FreeSprite(g.images.font);
  FreeList(g, kFinalScene);
}

void FreeMinigame1Images(Game& g) {
  // Its explosion, smoke, ray and input icons are the mission's slots too; a
  // restart keeps them, as it keeps the rest of the mission's images.
  if (RestartingSameMap(g)) return;
  FreeList(g, kMinigame1);
}
void FreeMinigame2Images(Game& g) { FreeList(g, kMinigame2); }

void FreeSystemImages(Game& g) {
  FreeList(g, kSystem);
  // The hints are never freed on their own; they go with the rest at shut-down.
  g.device.FreeSprite(g.images.arrow_hint);
  g.device.FreeSprite(g.images.space_hint);
}

void FreeFonts(Game& g) {
  g.device.ClearFonts();
  g.device.FreeSprite(g.images.medal_sheet);
}
