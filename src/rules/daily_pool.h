#pragma once
// Written once by tools/daily/make_daily_pool.py from docs/level_bot.csv and then kept: a date
// keeps its board from one version of the game to the next. Do not edit by hand.
// The daily puzzle's levels: past level 30, won 60-90 % of the time with a fresh player's boosters.
#include <array>

namespace rules {

inline constexpr int kDailyPoolFirstLevel = 31;
inline constexpr double kDailyPoolLowWinRate = 0.60;
inline constexpr double kDailyPoolHighWinRate = 0.90;
inline constexpr std::array<int, 219> kDailyPool = {
    85, 90, 100, 105, 110, 120, 150, 155, 170, 180, 185, 190, 195, 200, 205, 210,
    220, 225, 240, 250, 255, 260, 265, 275, 280, 290, 295, 300, 305, 310, 315, 320,
    325, 330, 335, 340, 345, 350, 352, 355, 360, 362, 365, 370, 372, 375, 380, 390,
    395, 400, 405, 412, 415, 425, 430, 435, 440, 445, 450, 452, 457, 460, 465, 470,
    480, 490, 500, 505, 510, 515, 520, 525, 530, 535, 540, 555, 560, 565, 570, 575,
    578, 580, 585, 590, 595, 597, 599, 600, 605, 610, 613, 615, 620, 625, 627, 630,
    633, 635, 640, 643, 645, 647, 650, 655, 659, 660, 665, 668, 670, 675, 677, 680,
    685, 690, 692, 694, 695, 699, 703, 705, 710, 715, 718, 720, 725, 730, 734, 740,
    745, 750, 755, 760, 765, 770, 774, 775, 778, 780, 785, 789, 790, 793, 795, 799,
    804, 805, 808, 815, 820, 825, 835, 837, 842, 845, 848, 852, 853, 855, 857, 858,
    860, 863, 865, 870, 874, 879, 880, 884, 885, 890, 892, 894, 895, 897, 898, 899,
    903, 905, 907, 909, 910, 912, 915, 918, 919, 920, 922, 923, 924, 928, 930, 932,
    933, 935, 939, 943, 945, 948, 949, 952, 954, 955, 957, 959, 960, 963, 965, 967,
    970, 972, 975, 976, 977, 979, 980, 985, 990, 995, 999,
};

}  // namespace rules
