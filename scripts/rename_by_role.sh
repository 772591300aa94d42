#!/usr/bin/env bash
# Monster kinds by name: the numbers (listed in docs/glossary.md) give way to what
# each kind is. Run from the top of the repository; it only renames, so running it
# again on a branch that still has old names brings that branch in line.
set -euo pipefail
files=$(git ls-files '*.cpp' '*.h' '*.inc' 'docs/*.md' | grep -E '^(src|tests|bench|fuzz|tools|docs)/' | grep -v '^docs/glossary.md$')
sed -i -E '
s/\bkEnemy1\b/kWandererSheets/g
s/\bkEnemy2\b/kShootingRobotSheets/g
s/\bkEnemy3\b/kSalivaSpitterSheets/g
s/\bkEnemy4\b/kFireRayHunterSheets/g
s/\bkEnemy5\b/kHunterSheets/g
s/\bkEnemy6\b/kBroodlingSheets/g
s/\bkEnemy7\b/kToughHunterSheets/g
s/\bkEnemy8\b/kEmberSpitterSheets/g
s/\bkEnemy9\b/kBroodMotherSheets/g
s/\bkEnemy10\b/kMineLayerSheets/g
s/\bkEnemy11\b/kFlameCasterSheets/g
s/\bkEnemy12\b/kSegmentedCrawlerSheets/g
s/\bkEnemy13\b/kBomberSheets/g
s/\bkEnemy15\b/kSpittingBossSheets/g
s/\bkEnemy16\b/kRevivingGiantSheets/g
s/\bEnemy1\b/Wanderer/g
s/\bEnemy2\b/ShootingRobot/g
s/\bEnemy3\b/SalivaSpitter/g
s/\bEnemy4\b/FireRayHunter/g
s/\bEnemy5\b/Hunter/g
s/\bEnemy6\b/Broodling/g
s/\bEnemy7\b/ToughHunter/g
s/\bEnemy8\b/EmberSpitter/g
s/\bEnemy9\b/BroodMother/g
s/\bEnemy10\b/MineLayer/g
s/\bEnemy11\b/FlameCaster/g
s/\bEnemy12\b/SegmentedCrawler/g
s/\bEnemy13\b/Bomber/g
s/\bEnemy15\b/SpittingBoss/g
s/\bEnemy16\b/RevivingGiant/g
' $files
changed=$(git diff --name-only -- "*.cpp" "*.h")
if [[ -n "$changed" ]]; then clang-format -i $changed; fi
