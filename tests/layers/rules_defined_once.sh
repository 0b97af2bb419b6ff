#!/bin/sh
# The board's rules live in one place: no function the rules model (src/rules/board_rules.*)
# defines or declares is defined or declared again in the live board (src/board/).
#   rules_defined_once.sh SOURCE_DIR
set -eu
src="$1/src"
names=$(
  {
    # Members and free functions defined in the model's source.
    grep -oE '^[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&](BoardRules::)?[A-Za-z_][A-Za-z0-9_]*\(' "$src/rules/board_rules.cpp" |
      sed -E 's/.*[ *&:]([A-Za-z_][A-Za-z0-9_]*)\($/\1/'
    # Functions declared (or defined inline) in the model's header.
    grep -E '^\s*(static |virtual |inline |explicit )*[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&][A-Za-z_][A-Za-z0-9_]*\(' "$src/rules/board_rules.h" |
      grep -vE '^\s*(return|//)' |
      sed -E 's/^([^(]*[ *&])([A-Za-z_][A-Za-z0-9_]*)\(.*/\2/'
  } | grep -vE '^(if|for|while|switch|return|sizeof|operator)$' | sort -u
)
[ -n "$names" ] || { echo "no function names read from the rules model"; exit 2; }
found=0
for n in $names; do
  # A definition in a source (Type Class::name( at the start of a line) or a declaration in a
  # header (a type, then the name and its parameters).
  hits=$(grep -nE "^[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&:]$n\(" "$src"/board/*.cpp 2>/dev/null || true)
  hits="$hits
$(grep -nE "^\s*(static |virtual |inline |explicit )*[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]$n\(" "$src"/board/*.h 2>/dev/null | grep -vE ':\s*(return|//)' || true)"
  hits=$(printf "%b" "$hits" | grep . || true)
  if [ -n "$hits" ]; then
    echo "$n, a function of the rules model, is defined again in the board:"
    echo "$hits"
    found=1
  fi
done
echo "$(echo "$names" | wc -l) names of the rules model checked against src/board/"
exit $found
