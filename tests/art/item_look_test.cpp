// The item pictures look apart at a glance: the distance sees colour and shape on small fixtures,
// the choice of a set keeps look-alikes out, and the shipped theme keeps its closest pair apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "item_look/item_look.h"

namespace {

using item_look::Picture;

struct Rgb {
    uint8_t r, g, b;
};

// A 160 x 160 picture with one opaque shape on a transparent ground.
Picture Shape(Rgb c, bool disc, int radius) {
    Picture p;
    p.width = p.height = 160;
    p.rgba.assign(160 * 160 * 4, 0);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            const int dx = x - 80, dy = y - 80;
            const bool in = disc ? dx * dx + dy * dy <= radius * radius : std::abs(dx) <= radius && std::abs(dy) <= radius;
            if (!in) continue;
            uint8_t* px = &p.rgba[size_t(y * 160 + x) * 4];
            px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = 255;
        }
    return p;
}

constexpr Rgb kPurple{110, 60, 170}, kViolet{125, 70, 190}, kOrange{240, 130, 30}, kGreen{40, 170, 60}, kCream{250, 248, 240};

double Total(const Picture& a, const Picture& b) { return item_look::Between(item_look::Describe(a), item_look::Describe(b)).total; }

}  // namespace

TEST(ItemLook, DistanceSeesColourAndShape) {
    const Picture disc = Shape(kPurple, true, 60);
    const item_look::Distance same = item_look::Between(item_look::Describe(disc), item_look::Describe(disc));
    EXPECT_DOUBLE_EQ(same.total, 0.0);

    // Two purple discs of a slightly different size and hue look alike; an orange disc does not,
    // nor does a purple square, though for another reason.
    const Picture nearTwin = Shape(kViolet, true, 55);
    const item_look::Distance orange = item_look::Between(item_look::Describe(disc), item_look::Describe(Shape(kOrange, true, 60)));
    const item_look::Distance square = item_look::Between(item_look::Describe(disc), item_look::Describe(Shape(kPurple, false, 60)));
    EXPECT_LT(Total(disc, nearTwin), 0.1);
    EXPECT_GT(orange.colour, 0.9);
    EXPECT_LT(orange.silhouette, 0.01);
    EXPECT_LT(square.colour, 0.05);
    EXPECT_GT(square.silhouette, 0.15);
    EXPECT_GT(orange.total, 3 * Total(disc, nearTwin));
    EXPECT_GT(square.total, Total(disc, nearTwin));
    EXPECT_DOUBLE_EQ(Total(disc, Shape(kOrange, true, 60)), Total(Shape(kOrange, true, 60), disc));
}

TEST(ItemLook, ChoiceKeepsLookAlikesAndFaintPicturesOut) {
    // Candidates: two near-twins, two shapes of their own, and a pale disc hardly seen on the tile.
    const std::vector<Picture> pictures = {Shape(kPurple, true, 60), Shape(kViolet, true, 55), Shape(kOrange, false, 50),
                                           Shape(kGreen, true, 55), Shape(kCream, true, 60)};
    std::vector<item_look::Look> looks;
    for (const Picture& p : pictures) looks.push_back(item_look::Describe(p));
    EXPECT_LT(item_look::Presence(looks[4]), item_look::MIN_PRESENCE);
    EXPECT_GT(item_look::Presence(looks[0]), item_look::MIN_PRESENCE);

    const std::vector<int> three = item_look::ChooseDistinct(looks, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(std::count(three.begin(), three.end(), 0) + std::count(three.begin(), three.end(), 1), 1) << "both near-twins chosen";
    EXPECT_EQ(std::count(three.begin(), three.end(), 4), 0) << "the faint picture was chosen";
    EXPECT_EQ(std::count(three.begin(), three.end(), 2) + std::count(three.begin(), three.end(), 3), 2);

    // A kept picture stays in, and is the one of the twins chosen.
    const std::vector<int> keep = item_look::ChooseDistinct(looks, 3, {1});
    EXPECT_EQ(keep, (std::vector<int>{1, 2, 3}));
}

TEST(ItemLook, UnreadablePictureIsReportedNotRead) {
    std::string error;
    EXPECT_FALSE(item_look::LoadPicture("/nonexistent/picture.png", &error).has_value());
    EXPECT_NE(error.find("/nonexistent/picture.png"), std::string::npos);
}

// The theme's closest pair measured 0.403 when the set was chosen (docs/item_look.md); a picture
// swapped for one that resembles another breaks this.
TEST(ItemLook, ShippedItemsLookApart) {
    constexpr double kClosestAllowed = 0.40;
    const std::filesystem::path dir = std::filesystem::path(TILETRIO_SOURCE_DIR) / "assets" / "Sprite" / "fruits";
    std::vector<item_look::Look> looks;
    for (int kind = 1; kind <= 20; ++kind) {
        std::string error;
        const auto p = item_look::LoadPicture((dir / (std::to_string(kind) + ".png")).string(), &error);
        ASSERT_TRUE(p.has_value()) << error;
        EXPECT_EQ(p->width, 160);
        looks.push_back(item_look::Describe(*p));
        EXPECT_GE(item_look::Presence(looks.back()), item_look::MIN_PRESENCE) << "kind " << kind << " is too faint on the tile";
    }
    const auto pairs = item_look::PairsByDistance(looks);
    ASSERT_EQ(pairs.size(), 190u);
    EXPECT_GE(pairs[0].distance.total, kClosestAllowed) << "kinds " << pairs[0].a + 1 << " and " << pairs[0].b + 1 << " look alike";
}
