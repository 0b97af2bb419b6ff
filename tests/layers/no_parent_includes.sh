#!/bin/sh
# A source includes the headers of other layers by their root-relative names only, so the layers'
# include roots decide what it sees: an include with "../" that leaves the source's own top folder
# under src/ (src/board/, src/engine/, ...) reaches past them and is refused.
#   no_parent_includes.sh SOURCE_ROOT     (the folder that holds src/)
set -eu
root="$1"
found=$(mktemp)
trap 'rm -f "$found"' EXIT
find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while IFS= read -r f; do
  rel=${f#"$root/src/"}
  top=${rel%%/*}
  dir=$(dirname "$rel")
  grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]*\.\./' "$f" | while IFS= read -r line; do
    inc=$(echo "$line" | sed -E 's/.*#[[:space:]]*include[[:space:]]*[<"]([^">]*)[">].*/\1/')
    # The included path as seen from src/, each ".." taking one folder off.
    resolved=""
    for part in $(echo "$dir/$inc" | tr '/' ' '); do
      case "$part" in
        .) ;;
        ..) resolved=${resolved%/*} ;;
        *) resolved="$resolved/$part" ;;
      esac
    done
    resolved=${resolved#/}
    if [ "${resolved%%/*}" != "$top" ]; then
      echo "src/$rel:${line%%:*}: includes \"$inc\", outside src/$top/: name it from its layer's root"
      echo "$rel" >> "$found"
    fi
  done
done
if [ -s "$found" ]; then exit 1; fi
echo "no include leaves its layer's folder by ../"
