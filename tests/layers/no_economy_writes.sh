#!/bin/sh
# The popups, the shop and the menu show the player's money and progress and call the data
# layer's actions (src/data/player_actions.h); they never write coins, boosters or progress
# themselves. Refused in their sources (comments left out): Config's writers of coins, boosters,
# stars, the level reached, the lessons done, the chest, the spin's and the day's stamps;
# assignments to the in-memory balance, level or stars; the store's setters; a save of their own.
#   no_economy_writes.sh SOURCE_ROOT     (the folder that holds src/)
set -eu
root="$1"
writers='SetCoin|AddCoin|SpendCoin|BuySuccess_ItemShop|SetCount_ItemHelp|AddCount_ItemHelp|SetCurrLevel|SetLevelStar|SetChestCountStar|SetChestRewards|ClearChestRewards|SetSpin_LastTime|SetDaily_[A-Za-z_]*|SetTut_[A-Za-z0-9_]*|Transaction'
pattern="Config::($writers)\b|Config::(currCoin|currLevel|currDic_LevelStars)[[:space:]]*([-+*/]?=[^=]|\+\+|--|\.(Set|Add|Clear))|(\+\+|--)[[:space:]]*Config::(currCoin|currLevel)|Prefs\(\)[[:space:]]*\.[[:space:]]*(SetInt|SetString|DeleteKey|DeleteAll)|PrefStore::Transaction|config_store::(Write|Remove)|daily::RecordWin"
found=0
for dir in popups shop menu; do
  [ -d "$root/src/$dir" ] || continue
  for f in $(find "$root/src/$dir" -type f \( -name '*.h' -o -name '*.cpp' \) | sort); do
    hits=$(sed -E 's://.*$::' "$f" | grep -nE "$pattern" || true)
    if [ -n "$hits" ]; then
      echo "${f#"$root/"} writes the player's money or progress; call an action of src/data/player_actions.h:"
      echo "$hits"
      found=1
    fi
  done
done
[ $found -eq 0 ] && echo "src/popups, src/shop and src/menu write no coins, boosters or progress"
exit $found
