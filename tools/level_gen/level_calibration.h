#pragma once
// The level curve's calibration, one character per level (level 1 first), written by
// `level_bot --calibrate`: 'e' leaves a level as planned, 'f'..'q' make it 1 to 12 steps harder,
// 'd'..'a' 1 to 4 steps easier (see LevelCurveParams::calibration). Do not edit by hand.
#include <string_view>

inline constexpr std::string_view LEVEL_CALIBRATION =
    "eeeeeeeedeeeeddeeeeceeeeheeeeeeeeeeeeeeoeeeepeeeeo"
    "eeeeeeeeeeeeeejeeeefeeeepeeeeneeeeneeeegeeeeqeeeeg"
    "eeeeleeeeoeeeeeeeeeheeeeheeeegeeeeoeeeemeeeeleeeei"
    "eeeegeeeeieeeeleeeeneeeeieeeeeeeeejeeeeheeeefeeeef"
    "eeeeneeeemeeeeeeeeedeeeeneeeeleeeeieeeeqeeeeqeeeee"
    "eeeekeeeeneeeeleeeekeeeeieeeeheeeeoeeeeoeeeefeeeef"
    "eeeeieeeekeeeepeeeefeeeegeeeefeeeeneeeejeeeeeeeeec"
    "eeeeiedeedeeeeeeeeemedeeeeeeegeeeekeeeekeeeeheeeeb"
    "eeeefeeeegeeeeleeeeoeeeeleeeeceeeepeeeejeeeeleeeea"
    "eeeeeedeeeeeeefeeeefeeeeneeeeheeeefeeeeneeeejeeeeb"
    "eeeedeeeeeeeeeeeeeekeeeepeeeedeeeeeeeeeeeeeeeeeeec"
    "eeeeeeeeeeeeeegeeeebeeeedeeeefeeeedeeeeaeeecpeeeeo"
    "eceepeceeeeedeneeeefeeebeedeeceeeeeeeeeeeedeoeeeeq"
    "eeeeaeedeneeeejeedekceeecdeeeleeeejeedbiecedaeeedp"
    "ecbeeeeeeqceeeeeecejdeeebeeeeqeeedfeeceeeeedceeeee"
    "eeeeieeebeeeeepeeeebeeeeceedefeeeecbeebkeeeedeeedm"
    "ebeeceeeeheeecdeeeeceaeeleeeekedeedeeeekceeebdcden"
    "ebdajecdejeccapeceeoceedcedealebeckbecebcbebmeeeco"
    "eadedecebqddeeleeededebdqecdajecebmdeeemeedeeeeeci"
    "eeaebbeeaeeebekeceekebcekeaeeceedacebeeeeeeeoeddam";
