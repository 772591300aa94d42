#include "mapsource/campaign.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "mapsource/kind_names.h"
#include "world/trigger_text.h"

namespace {

using K = MonsterKind;

// Danger: a wanderer's touch is 1; a kind that shoots, burns or lays bombs
// weighs more than one that only walks into the pilot.
// clang-format off
constexpr KindWeight kWeights[] = {
    {K::Wanderer,         1.0, 0,  K::Wanderer,         0, false},
    {K::ShootingRobot,    3.0, 0,  K::ShootingRobot,    0, false},
    {K::SalivaSpitter,    2.0, 20, K::SalivaSpitter,    0, false},
    {K::FireRayHunter,    4.0, 20, K::FireRayHunter,    0, false},
    {K::Hunter,           3.0, 20, K::Hunter,           0, false},
    {K::Broodling,        2.0, 20, K::Broodling,        0, false},
    {K::ToughHunter,      3.0, 20, K::ToughHunter,      0, false},
    {K::EmberSpitter,     3.0, 20, K::EmberSpitter,     0, false},
    {K::BroodMother,      3.0, 0,  K::Broodling,        4, false},  // one birth in 1200 ticks: four a minute
    {K::MineLayer,        3.0, 0,  K::MineLayer,        0, false},
    {K::FlameCaster,      4.0, 20, K::FlameCaster,      0, false},
    {K::SegmentedCrawler, 3.0, 20, K::SegmentedCrawler, 0, false},
    {K::Bomber,           5.0, 20, K::Bomber,           0, true},
    {K::SpittingBoss,     6.0, 0,  K::SpittingBoss,     0, false},
    {K::RevivingGiant,    5.0, 0,  K::RevivingGiant,    0, false},
};
// clang-format on
static_assert(std::size(kWeights) == kMonsterKindTable.size());
static_assert(std::size(kMonsterTokens) == kMonsterKindTable.size());

double ThreatOf(K kind) {
  const MonsterKindInfo* k = FindMonsterKind(kind);
  return WeightOf(kind).danger * k->health[0] * (k->speed[0] + 0.5);
}

bool Lays(const MapFileData& d, int c, int r, int choice) {
  const BonusPermission& b = d.bonus_at(c, r);
  return b.lay != 0 && b.allowed[static_cast<size_t>(choice)] != 0;
}

std::string Token(K kind) {
  const size_t index = static_cast<size_t>(FindMonsterKind(kind) - kMonsterKindTable.data());
  return "{monster:" + std::string(kMonsterTokens[index].token) + "}";
}

std::string Figure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// The difficulty climbs: each map of a chapter is harder than the one before it
// (the first is the breather after the last chapter's end), each chapter is
// harder on average than the one before, and the last is the hardest.
void CheckCurve(const std::vector<CampaignMap>& maps, std::vector<std::pair<std::string, MapFinding>>& out) {
  auto add = [&](const CampaignMap& m, const std::string& what) { out.push_back({m.name, {-1, -1, "curve", what}}); };
  double last_mean = -1, top_mean = -1;
  for (size_t first = 0; first < maps.size();) {
    size_t end = first + 1;
    while (end < maps.size() && maps[end].notes.chapter == maps[first].notes.chapter) ++end;
    // A map without monsters (a trap gallery) is a puzzle outside the curve.
    double sum = 0;
    size_t counted = 0, previous = end;
    for (size_t i = first; i < end; ++i) {
      if (maps[i].figures.threat <= 0) continue;
      sum += maps[i].figures.threat;
      ++counted;
      if (previous != end && maps[i].figures.threat <= maps[previous].figures.threat)
        add(maps[i], "threat " + Figure(maps[i].figures.threat) + " is no higher than " + maps[previous].name + "'s (" +
                         Figure(maps[previous].figures.threat) + "): the threat climbs through a chapter");
      previous = i;
    }
    const double mean = counted == 0 ? 0 : sum / static_cast<double>(counted);
    if (mean <= last_mean)
      add(maps[first], "chapter '" + maps[first].notes.chapter + "' is on average no harder than the one before it");
    last_mean = mean;
    top_mean = std::max(top_mean, mean);
    if (end == maps.size() && mean < top_mean) add(maps[first], "the last chapter is not the hardest");
    first = end;
  }
}

}  // namespace

const KindWeight& WeightOf(MonsterKind kind) {
  for (const KindWeight& w : kWeights)
    if (w.kind == kind) return w;
  return kWeights[0];
}

std::vector<PlacedMonster> PlacedMonsters(const MapFileData& d) {
  std::vector<PlacedMonster> out;
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapColumns; ++c)
      if (const MonsterKindInfo* k = MonsterKindOfMapCode(d.cell(c, r).object_code)) out.push_back({c, r, k->kind});
  return out;
}

std::set<MonsterKind> KindsInPlay(const MapFileData& d) {
  std::set<MonsterKind> kinds;
  for (const PlacedMonster& m : PlacedMonsters(d)) {
    kinds.insert(m.kind);
    kinds.insert(WeightOf(m.kind).brings);
  }
  return kinds;
}

MapFigures FigureMap(const MapFileData& d, const MapCheckOptions& o) {
  MapFigures f;
  for (const PlacedMonster& m : PlacedMonsters(d)) {
    const KindWeight& w = WeightOf(m.kind);
    f.threat += ThreatOf(m.kind) + w.births_per_minute * (w.brings != m.kind ? ThreatOf(w.brings) : 0);
  }
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r) {
      f.bombs += Lays(d, c, r, 0) ? 1 : 0;
      f.power += Lays(d, c, r, 2) ? 1 : 0;
    }
  const auto way = WayOut(d, o);
  f.exit_steps = way.empty() ? -1 : static_cast<int>(way.size()) - 1;
  return f;
}

std::vector<std::pair<std::string, MapFinding>> CheckCampaign(std::vector<CampaignMap>& maps,
                                                              const MapCheckOptions& o) {
  std::vector<std::pair<std::string, MapFinding>> out;
  // Where each kind is first named by a tip or dialog, over the whole story.
  std::map<MonsterKind, size_t> met, taught;
  for (size_t i = 0; i < maps.size(); ++i)
    for (const std::string& text : ShownTexts(maps[i].data, o))
      for (int index : MonsterTokens(text)) taught.emplace(kMonsterKindTable[static_cast<size_t>(index)].kind, i);
  for (size_t i = 0; i < maps.size(); ++i) {
    CampaignMap& m = maps[i];
    m.kinds = KindsInPlay(m.data);
    m.figures = FigureMap(m.data, o);
    m.introduces.clear();
    for (MonsterKind k : m.kinds)
      if (met.emplace(k, i).second) m.introduces.push_back(k);
    auto add = [&](const char* rule, const std::string& what) { out.push_back({m.name, {-1, -1, rule, what}}); };
    if (m.introduces.size() > 1) {
      std::string names;
      for (MonsterKind k : m.introduces) names += (names.empty() ? "" : ", ") + std::string(KindName(k));
      add("introduces-two", "the player meets " + names + " here for the first time: each new kind comes alone");
    }
    // A kind is introduced by a tip or dialog naming it on the map where it is
    // first met, or before.
    for (MonsterKind k : m.introduces) {
      const auto t = taught.find(k);
      if (t == taught.end())
        add("before-introduction",
            std::string(KindName(k)) + " is met here, and no tip or dialog ever introduces it (" + Token(k) + ")");
      else if (t->second > i)
        add("before-introduction", std::string(KindName(k)) + " is met here, before " + maps[t->second].name +
                                       " introduces it (" + Token(k) + ")");
    }
  }
  CheckCurve(maps, out);
  return out;
}
