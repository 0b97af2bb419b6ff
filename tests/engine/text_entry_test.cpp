// The one typing buffer: what typed text, a backspace and a whole new text (the browser's text box
// replacing it) leave in a field of a given length.
#include <gtest/gtest.h>

#include <string>

#include "engine/text_entry.h"

namespace engine {
namespace {

// Drives the text_entry functions, which share one buffer for the whole process, through scripted
// edits. One test replays a list of steps per case and compares the text left at the end; the
// other watches the revision counter after each edit. Both open the field with Begin before
// editing and close it with End.
struct Step {
    char op;  // 'f' Feed, 'r' Replace, 'b' Backspace, 'e' End, 'g' Begin again
    std::string text;
};

TEST(TextEntry, TypedPastedAndReplacedTextKeepsToTheFieldsRules) {
    struct Case {
        const char* what;
        std::size_t maxChars;
        std::vector<Step> steps;
        std::string text;
    };
    // Dropped control characters do not use up the length: "a\rb\x01cdefgh" with a limit of 5
    // still gives five letters, "abcde". The limit of 3 in the accented case keeps 7 bytes, since
    // its characters take 2, 2 and 3.
    const Case cases[] = {
        {"typed one key at a time", 9, {{'f', "A"}, {'f', "B"}, {'f', "-"}, {'f', "2"}}, "AB-2"},
        {"a paste past the length is cut", 4, {{'f', "ABCDEFG"}}, "ABCD"},
        {"control characters are not text", 9, {{'f', "AB\n\tC\x1b"}}, "ABC"},
        {"a replacement takes the place of everything typed", 9, {{'f', "ABC"}, {'r', "XY"}}, "XY"},
        {"a replacement is cut and cleaned as typing is", 5, {{'r', "a\rb\x01" "cdefgh"}}, "abcde"},
        {"a replacement counts characters, not bytes", 3, {{'r', "\xC3\xA9\xC3\xA8\xE2\x82\xAC\xC3\xA0"}},
         "\xC3\xA9\xC3\xA8\xE2\x82\xAC"},
        {"an empty replacement clears the field", 9, {{'f', "ABC"}, {'r', ""}}, ""},
        {"backspace takes a whole character", 9, {{'f', "A\xE2\x82\xAC"}, {'b', ""}}, "A"},
        {"typing after a replacement goes on from it", 9, {{'r', "AB"}, {'f', "C"}, {'b', ""}, {'f', "D"}}, "ABD"},
        {"nothing reaches a field that stopped taking text", 9, {{'f', "AB"}, {'e', ""}, {'f', "C"}, {'r', "Z"}}, "AB"},
        {"a new field starts empty", 9, {{'f', "AB"}, {'e', ""}, {'g', ""}, {'f', "C"}}, "C"},
    };
    for (const Case& c : cases) {
        text_entry::Begin(c.maxChars);
        for (const Step& s : c.steps) {
            // Only 'f' and 'r' use the step's text. Any letter not tested here falls through to
            // Begin.
            if (s.op == 'f') text_entry::Feed(s.text);
            else if (s.op == 'r') text_entry::Replace(s.text);
            else if (s.op == 'b') text_entry::Backspace();
            else if (s.op == 'e') text_entry::End();
            else text_entry::Begin(c.maxChars);
        }
        // Read before the closing End, though cases with an 'e' step show the text outlasts End.
        EXPECT_EQ(text_entry::Text(), c.text) << c.what;
        text_entry::End();
    }
}

TEST(TextEntry, TheRevisionMovesOnlyWhenTheTextChanges) {
    text_entry::Begin(9);
    std::uint64_t seen = text_entry::Revision();
    // Each call also advances seen, so it reports only changes since the previous call; call it
    // once per edit.
    const auto moved = [&] {
        const bool m = text_entry::Revision() != seen;
        seen = text_entry::Revision();
        return m;
    };
    text_entry::Feed("AB");
    EXPECT_TRUE(moved()) << "typed text";
    text_entry::Replace("AB");
    EXPECT_FALSE(moved()) << "the same text again (the page's box echoing the field)";
    text_entry::Replace("ABC");
    EXPECT_TRUE(moved()) << "a new text";
    text_entry::Feed("\n");
    EXPECT_FALSE(moved()) << "a control character alone";
    text_entry::Backspace();
    EXPECT_TRUE(moved()) << "a backspace";
    text_entry::End();
}

}  // namespace
}  // namespace engine
