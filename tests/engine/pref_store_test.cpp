/*
 * Drives the preference store from outside: values are set, saved and read back, as a rule by a
 * second PrefStore opened on the same folder, so the checks see what reached the disk and not what
 * memory holds. The fixture gives each test its own folder and records the engine log, because how
 * many lines a problem logs is part of what is checked. The recovery tests save good data, damage
 * prefs.json or its neighbours, reopen, and then look at the values, the log and the files kept
 * aside. Two tests fork a child that dies while saving, and the last group covers transactions,
 * which gather several changes into one save.
 */
#include "engine/pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;
using SaveResult = PrefStore::SaveResult;

// Owns its text because the sink is handed string views, which need not outlive the call.
struct LogLine {
    std::string tag, message;
};

// Captures every log line and owns a fresh data folder per test.
class PrefStoreTest : public ::testing::Test {
protected:
    // Names the folder and clears what an earlier process with the same id may have left, but does
    // not create it. PrefStore::Open makes it, so a test that plants files before the first Open
    // has to call create_directories itself.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterised tests have slashes in their suite and test names. Left in, they would nest
        // the folder deeper, and the parent that TearDown removes would no longer be the one named
        // after the process id.
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::path(::testing::TempDir()) / ("tiletrio_prefs_" + std::to_string(::getpid())) / name;
        fs::remove_all(dir);
        // The sink keeps a raw pointer to this fixture, so TearDown has to take it out again
        // before the fixture is destroyed.
        engine::log::SetSink(&Capture, this);
    }
    // Runs after the locals of the test body are gone, so whatever a store logs while it closes is
    // still captured before the sink is removed.
    void TearDown() override {
        engine::log::SetSink(nullptr, nullptr);
        fs::remove_all(dir);
        // With an error code, removing a folder that still holds other tests' data is reported
        // quietly instead of throwing.
        std::error_code ec;
        fs::remove(dir.parent_path(), ec);  // only once empty, so parallel tests keep theirs
    }

    // The sink takes a plain function and a user pointer, hence a static member that casts its way
    // back to the fixture.
    static void Capture(std::string_view tag, std::string_view message, void* user) {
        static_cast<PrefStoreTest*>(user)->lines.push_back({std::string(tag), std::string(message)});
    }

    // The sink sees info and error lines alike; these are the store's only info lines.
    static bool IsInfo(const std::string& m) {
        // The sink receives no level, so the wording has to tell the two apart. A new info message
        // in the store must be added here, or the tests that count errors will count it too.
        return m.starts_with("loaded ") || m.starts_with("restored ") || m.ends_with(" works again");
    }
    // Returns the error texts in the order they were logged. A test that has already caused lines
    // passes the earlier lines.size() as from, so that it judges just the new ones.
    std::vector<std::string> PrefErrors(size_t from = 0) const {
        std::vector<std::string> out;
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].tag == "Prefs" && !IsInfo(lines[i].message)) out.push_back(lines[i].message);
        return out;
    }

    std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        // A folder that does not exist gives an empty list instead of an exception. Directory
        // order is unspecified, so callers check the count before they use the first name.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0) out.push_back(name);
        }
        return out;
    }

    // Binary mode keeps the bytes exact for the byte-for-byte comparisons. A file that cannot be
    // opened reads as an empty string.
    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Replaces the whole file but creates no folders. The stream closes on return, so the bytes
    // are there for the next Open.
    static void WriteAll(const fs::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    fs::path dir;
    std::vector<LogLine> lines;
};

// Changes the first match and returns the text untouched when there is none. The parameterised
// damage tests therefore assert that the bytes differ, or a change in the file layout would turn a
// case into a test of a good file.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// The text of the value stored under key in a file the store wrote: {"i":300,"c":"…"}.
std::string EntryText(const std::string& file, const std::string& key) {
    const size_t at = file.find("\"" + key + "\":{");
    if (at == std::string::npos) return {};
    // Skips the two quotes and the colon around the key: for coin found at 0, 0 + 4 + 3 = 7 is the
    // opening brace. The entry is taken to end at the first closing brace, so this works for
    // entries that have no brace inside their text.
    const size_t open = at + key.size() + 3;
    return file.substr(open, file.find('}', open) - open + 1);
}

// ---------------------------------------------------------------------------------------------
// Round trip and types

struct IntCase {
    const char* key;
    int value;
};
struct TextCase {
    const char* key;
    // A std::string, since the long case is built at run time.
    std::string value;
};

// Covers both ends of the int range, a negative number and zero, which a careless reader could
// mistake for a missing value.
const IntCase kInts[] = {
    {"coin", 250}, {"zero", 0}, {"negative", -17}, {"max", INT_MAX}, {"min", INT_MIN}, {"CURR_LEVEL", 1000},
};

// Covers an empty text, multi-byte UTF-8 in values and in a key, characters that JSON must escape,
// texts that look like JSON or a number themselves, and one of 20003 bytes whose last character
// takes three of them.
std::vector<TextCase> Texts() {
    return {
        {"empty", ""},
        {"plain", "spin"},
        {"unicode", "fraise \xF0\x9F\x8D\x93 \xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9"},
        {"escapes", "quote \" backslash \\ slash / newline \n tab \t control \x01\x1f end"},
        {"levelStar", R"(["1_3","2_2","5_1"])"},
        {"long", std::string(20000, 'x') + "\xE2\x82\xAC"},
        {"spin_lastTime", "1718000000123"},
        {"k\xC3\xA9y \xE2\x9C\x93", "unicode key"},
    };
}

void FillAll(PrefStore& s) {
    for (const auto& c : kInts) s.SetInt(c.key, c.value);
    for (const auto& c : Texts()) s.SetString(c.key, c.value);
}

// The defaults 12345 and <default> equal none of the stored values, so a key that was lost or came
// back with the wrong type fails here. With defaults of 0 and an empty text, the zero and empty
// cases would pass even when nothing was stored.
void ExpectAll(const PrefStore& s) {
    for (const auto& c : kInts) EXPECT_EQ(s.GetInt(c.key, 12345), c.value) << c.key;
    for (const auto& c : Texts()) EXPECT_EQ(s.GetString(c.key, "<default>"), c.value) << c.key;
}

TEST_F(PrefStoreTest, ValuesSurviveReopenThroughEverySavePath) {
    // Each way a save can reach the disk: the writer thread with an explicit wait, the
    // synchronous save, and a queued save that only the destructor completes.
    enum class Path { SaveFlush, SaveNow, SaveThenDestroy };
    for (Path path : {Path::SaveFlush, Path::SaveNow, Path::SaveThenDestroy}) {
        SCOPED_TRACE(int(path));
        // Starts each path from nothing, so values saved by the previous path cannot satisfy the
        // checks of this one.
        fs::remove_all(dir);
        {
            PrefStore s;
            ASSERT_TRUE(s.Open(dir));
            FillAll(s);
            if (path == Path::SaveNow) {
                EXPECT_EQ(s.SaveNow(), SaveResult::Written);
            } else {
                s.Save();
                // For SaveThenDestroy nothing waits here. The store goes out of scope with its
                // save perhaps still queued, and the reader below opens the folder right after
                // that.
                if (path == Path::SaveFlush) s.Flush();
            }
        }
        PrefStore again;
        ASSERT_TRUE(again.Open(dir));
        ExpectAll(again);
        EXPECT_TRUE(PrefErrors().empty());
    }
}

// Reads the file with the JSON library instead of a second store, which pins the layout itself: a
// reader and a writer that changed together would still pass a round trip.
TEST_F(PrefStoreTest, FileIsVersionedCheckedJsonWithTypedValues) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir / "nested" / "folder"));  // missing folders are created
    s.SetInt("coin", -5);
    // A text that looks like a number has to stay a text, so it is stored under s while integers
    // go under i.
    s.SetString("name", "5");
    ASSERT_EQ(s.SaveNow(), SaveResult::Written);
    EXPECT_EQ(s.FilePath(), dir / "nested" / "folder" / "prefs.json");

    const auto doc = nlohmann::json::parse(ReadAll(s.FilePath()));
    EXPECT_EQ(doc["format"], 2);
    ASSERT_TRUE(doc["checksum"].is_string());
    EXPECT_EQ(doc["checksum"].get<std::string>().size(), 16u);
    // Each value carries its own checksum, so damage to one costs that one only.
    ASSERT_EQ(doc["values"].size(), 2u);
    EXPECT_EQ(doc["values"]["coin"]["i"], -5);
    EXPECT_EQ(doc["values"]["name"]["s"], "5");
    for (const auto& [key, entry] : doc["values"].items()) {
        ASSERT_TRUE(entry["c"].is_string()) << key;
        EXPECT_EQ(entry["c"].get<std::string>().size(), 16u) << key;
        EXPECT_NE(doc["values"]["coin"]["c"], doc["values"]["name"]["c"]);
    }
}

TEST_F(PrefStoreTest, FilesOfTheFirstFormatAreStillReadAndCheckedAsAWhole) {
    // Written by the earlier store: no value checksums, one FNV-1a 64 over the values object.
    const std::string values = R"({"coin":{"i":250},"name":{"s":"Bo"}})";
    uint64_t h = 1469598103934665603ull;
    // Reading the bytes as unsigned char keeps those above 0x7F from being sign-extended before
    // the XOR. The multiplication is meant to wrap around at 64 bits.
    for (unsigned char c : values) h = (h ^ c) * 1099511628211ull;
    // Sixteen hex digits and the terminator. The zero padding keeps the text at sixteen characters
    // when the hash has leading zeros.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    const std::string good = std::string(R"({"format":1,"checksum":")") + hex + R"(","values":)" + values + "}";
    fs::create_directories(dir);
    WriteAll(dir / "prefs.json", good);
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        EXPECT_EQ(s.GetInt("coin"), 250);
        EXPECT_EQ(s.GetString("name"), "Bo");
        EXPECT_TRUE(PrefErrors().empty());
    }
    // Without value checksums a changed value cannot be told from the others: the file goes.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The file stays well-formed and the checksum is not computed again, so the two no longer
    // agree.
    WriteAll(dir / "prefs.json", Replace(good, "250", "251"));
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_FALSE(s.HasKey("coin"));
    EXPECT_FALSE(s.HasKey("name"));
    ASSERT_EQ(PrefErrors().size(), 1u);
    EXPECT_NE(PrefErrors()[0].find("checksum mismatch"), std::string::npos) << PrefErrors()[0];
}

TEST_F(PrefStoreTest, IntegersAndTextsStayApart) {
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        s.SetInt("n", 7);
        s.SetString("t", "7");
        s.SetString("was_text", "x");
        s.SetInt("was_text", 3);  // a setter of the other type replaces the value and its type
        s.SetInt("gone", 1);
        s.DeleteKey("gone");
        // Deleting a key that does not exist has to be harmless.
        s.DeleteKey("never_there");
        s.SaveNow();
    }
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    // The getters do not convert: asking for the other type gives the caller's default, as for a
    // missing key. Here n holds the integer 7 but reads as def when asked for text, and t holds
    // the text 7 but reads as 42 when asked for an integer.
    EXPECT_EQ(s.GetString("n", "def"), "def");
    EXPECT_EQ(s.GetInt("t", 42), 42);
    EXPECT_EQ(s.GetInt("n", 0), 7);
    EXPECT_EQ(s.GetString("t"), "7");
    EXPECT_EQ(s.GetInt("was_text", 0), 3);
    EXPECT_EQ(s.GetString("was_text", "def"), "def");
    EXPECT_TRUE(s.HasKey("n"));
    EXPECT_TRUE(s.HasKey("t"));
    EXPECT_FALSE(s.HasKey("gone"));
    EXPECT_EQ(s.GetInt("missing", -9), -9);
    EXPECT_EQ(s.GetString("missing", "d"), "d");

    // The wipe also has to reach the disk, which the third store shows by finding neither key.
    s.DeleteAll();
    s.SaveNow();
    PrefStore cleared;
    ASSERT_TRUE(cleared.Open(dir));
    EXPECT_FALSE(cleared.HasKey("n"));
    EXPECT_FALSE(cleared.HasKey("t"));
}

TEST_F(PrefStoreTest, TextThatIsNotUtf8IsRepairedOnceAndStillVerifies) {
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        // The byte FF cannot occur in UTF-8, and C3 opens a two-byte character that the end of the
        // text cuts off. Each becomes EF BF BD, the replacement character U+FFFD. The literal is
        // split because a hex escape takes every hex digit that follows, so the b would otherwise
        // become part of it.
        s.SetString("name", "a\xFF" "b\xC3");
        // Read before any save, this shows that the repair happens in the setter, so memory and
        // file hold the same text from then on.
        EXPECT_EQ(s.GetString("name"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
        EXPECT_EQ(PrefErrors().size(), 1u);
        s.SaveNow();
    }
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_EQ(s.GetString("name"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(PrefErrors().size(), 1u);  // the file itself loads cleanly
}

TEST_F(PrefStoreTest, LatestSaveWinsWhenSavesPileUp) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    // Saves without waiting, so that requests can pile up behind the writer thread.
    for (int i = 1; i <= 500; ++i) {
        s.SetInt("coin", i);
        s.Save();
    }
    // A queued older snapshot must never land after a newer synchronous one.
    s.SetInt("coin", 501);
    s.Save();
    s.SetInt("coin", 502);
    ASSERT_EQ(s.SaveNow(), SaveResult::Written);
    // Gives a snapshot that might still be queued the chance to land before the reader looks. If
    // the 501 could overwrite the 502, it would show below.
    s.Flush();

    PrefStore reader;
    ASSERT_TRUE(reader.Open(dir));
    EXPECT_EQ(reader.GetInt("coin"), 502);
}

TEST_F(PrefStoreTest, FailedWriteIsLoggedOnceAndTheStoreKeepsWorking) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    fs::remove_all(dir);  // the data folder disappears under the game
    for (int i = 0; i < 5; ++i) {
        s.SetInt("coin", i);
        s.Save();
        // Waits for each save before the next change, so every round makes its own attempt and
        // fails. The single log line is then due to the store keeping quiet, not to saves that
        // were merged.
        s.Flush();
    }
    EXPECT_EQ(PrefErrors().size(), 1u);
    EXPECT_EQ(s.GetInt("coin"), 4);
    // The result still tells the caller of the failure although nothing more is logged.
    EXPECT_EQ(s.SaveNow(), SaveResult::Failed);
    EXPECT_EQ(PrefErrors().size(), 1u);

    fs::create_directories(dir);  // and comes back: the next save succeeds
    EXPECT_EQ(s.SaveNow(), SaveResult::Written);
    {
        PrefStore reader;
        ASSERT_TRUE(reader.Open(dir));
        EXPECT_EQ(reader.GetInt("coin"), 4);
    }

    fs::remove_all(dir);  // a failure after a success is news again
    s.Save();
    s.Flush();
    // The count goes from one to two: the successful save in between ended the first run of
    // failures, so the next failure is logged again.
    EXPECT_EQ(PrefErrors().size(), 2u);
}

TEST_F(PrefStoreTest, OpenFailsWhenTheFolderCannotBeMadeButValuesStillWork) {
    fs::create_directories(dir);
    WriteAll(dir / "file", "not a folder");
    PrefStore s;
    // A regular file in the middle of the path makes creating the folder fail whatever rights the
    // test runs with, which a read-only folder would not do for root.
    EXPECT_FALSE(s.Open(dir / "file" / "sub"));
    EXPECT_EQ(PrefErrors().size(), 1u);
    s.SetInt("coin", 3);
    s.Save();
    s.Flush();
    EXPECT_EQ(s.GetInt("coin"), 3);
    // After a failed Open the store works from memory alone, and a synchronous save answers
    // NotOpen, which callers can tell from a failed write.
    EXPECT_EQ(s.SaveNow(), SaveResult::NotOpen);
}

// ---------------------------------------------------------------------------------------------
// Recovery from bad files

TEST_F(PrefStoreTest, LeftoverTempFilesAreRemovedOnOpen) {
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        s.SetInt("coin", 9);
        s.SaveNow();
    }
    // What a save killed half way leaves: temporaries of earlier builds and of this one.
    const char* leftovers[] = {"prefs.json.tmp", "prefs.json.bak.tmp", "prefs.json.tmp-a1B2c3", "prefs.json.bak.tmp-Zz9"};
    // The text breaks off inside a key, so it is not valid JSON. Opening must delete these files
    // without treating them as damaged saves, which would be logged.
    for (const char* name : leftovers) WriteAll(dir / name, "{\"format\":2,\"chec");
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_EQ(s.GetInt("coin"), 9);
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(PrefErrors().empty());
}

TEST_F(PrefStoreTest, MissingMainFileIsRestoredFromTheBackup) {
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        s.SetInt("coin", 1);
        s.SaveNow();
        // The second save turns the first into the backup, so prefs.json holds coin 2 and
        // prefs.json.bak holds coin 1. That is why the restored value below is 1.
        s.SetInt("coin", 2);
        s.SaveNow();
    }
    fs::remove(dir / "prefs.json");
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_EQ(s.GetInt("coin"), 1);
    // A missing main file with a good backup counts as a normal restore: it may log an info line
    // but no error.
    EXPECT_TRUE(PrefErrors().empty());
    s.Close();
    PrefStore again;
    ASSERT_TRUE(again.Open(dir));
    EXPECT_EQ(again.GetInt("coin"), 1);
    EXPECT_TRUE(fs::exists(dir / "prefs.json"));
}

// One way to damage a file. The name becomes part of the generated test name, so it has to be
// unique in its table and made of letters, digits or underscores. The function is a plain pointer,
// so the lambdas in the tables cannot capture anything.
struct CorruptCase {
    const char* name;
    // Turns the good file (coin 300, name "Ana") into a bad one.
    std::string (*make)(const std::string& good);
};

// Damage to the file as a whole: nothing in it can be trusted.
const CorruptCase kCorrupt[] = {
    {"Empty", [](const std::string&) { return std::string(); }},
    {"Truncated", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
    {"Garbage", [](const std::string&) { return std::string("\x00\xFF\x13garbage\x7F{{", 13); }},
    {"ChecksumNotText", [](const std::string& g) {
         // The searched text is 11 characters long, so at + 11 is where the old checksum value
         // begins. That value moves to an unused key x, and the file stays valid JSON in which
         // just the type of the checksum is wrong.
         const size_t at = g.find("\"checksum\":");
         return g.substr(0, at) + "\"checksum\":17,\"x\":" + g.substr(at + 11);
     }},
    // The checksum covers only the values, so this one still matches: the version alone rejects it.
    {"UnknownFormat", [](const std::string& g) { return Replace(g, "\"format\":2", "\"format\":3"); }},
    {"NoFormat", [](const std::string& g) { return Replace(g, "\"format\":2,", ""); }},
    {"TopLevelArray", [](const std::string&) { return std::string("[1,2,3]"); }},
    {"ValuesIsArray", [](const std::string&) {
         return std::string(R"({"format":2,"checksum":"0000000000000000","values":[1,2]})");
     }},
    {"NestedTooDeep", [](const std::string& g) {
         // The brackets balance and the values are untouched, so the file is still well-formed and
         // depth is all that is wrong with it. A parser that recurses once for each level could
         // run out of stack here.
         return Replace(g, "\"values\":{", "\"x\":" + std::string(100000, '[') + std::string(100000, ']') +
                                                ",\"values\":{");
     }},
};

// The parameter pairs a kind of damage with whether a backup exists, so each entry of the table is
// tried with both ways of recovering.
class PrefStoreCorruptTest : public PrefStoreTest,
                             public ::testing::WithParamInterface<std::tuple<CorruptCase, bool>> {};

TEST_P(PrefStoreCorruptTest, BadFileIsKeptAsideAndTheLastGoodCopyOrDefaultsAreUsed) {
    const auto& [bad, withBackup] = GetParam();
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        s.SetInt("coin", 250);
        s.SetString("name", "Bo");
        ASSERT_EQ(s.SaveNow(), SaveResult::Written);
        s.SetInt("coin", 300);
        s.SetString("name", "Ana");
        // Each save passes the previous file on to the backup, which is why two saves with
        // different values are needed to tell the two files apart.
        ASSERT_EQ(s.SaveNow(), SaveResult::Written);  // the backup now holds coin 250
    }
    if (!withBackup) fs::remove(dir / "prefs.json.bak");
    const std::string badBytes = bad.make(ReadAll(dir / "prefs.json"));
    ASSERT_NE(badBytes, ReadAll(dir / "prefs.json")) << "the case did not change the file";
    WriteAll(dir / "prefs.json", badBytes);

    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    if (withBackup) {
        EXPECT_EQ(s.GetInt("coin", -1), 250);
        EXPECT_EQ(s.GetString("name"), "Bo");
    } else {
        EXPECT_FALSE(s.HasKey("coin"));
        EXPECT_FALSE(s.HasKey("name"));
    }
    const auto errors = PrefErrors();
    // A single line has to carry the whole story: which file was bad, what is used in its place
    // and the name under which the bad bytes were kept.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("prefs.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(withBackup ? "last good copy" : "defaults"), std::string::npos) << errors[0];

    const auto aside = FilesStartingWith("prefs.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(dir / aside[0]), badBytes);  // kept for a later look, byte for byte
    EXPECT_NE(errors[0].find(aside[0]), std::string::npos) << errors[0];
    // A restored backup becomes the main file again; defaults leave nothing to write.
    s.Flush();
    EXPECT_EQ(fs::exists(dir / "prefs.json"), withBackup);

    // The store goes on normally: the next save and open are clean, and the good backup
    // was not replaced by the bad file.
    s.SetInt("coin", 400);
    ASSERT_EQ(s.SaveNow(), SaveResult::Written);
    s.Close();
    PrefStore again;
    ASSERT_TRUE(again.Open(dir));
    EXPECT_EQ(again.GetInt("coin"), 400);
    // The total is still the one error from the first reopen, so the last save and open added
    // none.
    EXPECT_EQ(PrefErrors().size(), 1u);
}

// Nine kinds of damage with and without a backup make 18 tests, with names such as
// Truncated_WithBackup.
INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreCorruptTest,
                         ::testing::Combine(::testing::ValuesIn(kCorrupt), ::testing::Bool()),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) ? "_WithBackup" : "_NoBackup");
                         });

// Damage to one value ("coin" of a file holding coin 300 and name "Ana"): only that value goes.
const CorruptCase kBadValue[] = {
    {"ValueChanged", [](const std::string& g) { return Replace(g, "{\"i\":300,", "{\"i\":301,"); }},
    {"IntHoldsText", [](const std::string& g) { return Replace(g, "{\"i\":300,", "{\"i\":\"300\","); }},
    {"IntIsFraction", [](const std::string& g) { return Replace(g, "{\"i\":300,", "{\"i\":300.5,"); }},
    {"IntTooLarge", [](const std::string& g) { return Replace(g, "{\"i\":300,", "{\"i\":4294967596,"); }},
    {"BothTypes", [](const std::string& g) { return Replace(g, "{\"i\":300,", "{\"i\":300,\"s\":\"x\","); }},
    {"ValueNotObject", [](const std::string& g) { return Replace(g, EntryText(g, "coin"), "300"); }},
    {"NoValueChecksum", [](const std::string& g) { return Replace(g, EntryText(g, "coin"), "{\"i\":300,\"x\":1}"); }},
    {"ChecksumNotText", [](const std::string& g) { return Replace(g, EntryText(g, "coin"), "{\"i\":300,\"c\":7}"); }},
};

// Takes the same kind of parameter as the suite above but runs on kBadValue, where the file as a
// whole stays readable and the entry of one key is wrong.
class PrefStoreBadValueTest : public PrefStoreTest,
                              public ::testing::WithParamInterface<std::tuple<CorruptCase, bool>> {};

TEST_P(PrefStoreBadValueTest, OnlyTheDamagedValueTakesItsDefault) {
    const auto& [bad, withBackup] = GetParam();
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        s.SetInt("coin", 250);
        s.SetString("name", "Bo");
        ASSERT_EQ(s.SaveNow(), SaveResult::Written);
        s.SetInt("coin", 300);
        s.SetString("name", "Ana");
        ASSERT_EQ(s.SaveNow(), SaveResult::Written);
    }
    if (!withBackup) fs::remove(dir / "prefs.json.bak");
    // Taken before the damaged file is opened, so that the comparison at the end shows whether the
    // repair touched the backup.
    const std::string backupBefore = withBackup ? ReadAll(dir / "prefs.json.bak") : "";
    // IntTooLarge is the subtle case: 4294967596 is 2^32 + 300, so a reader that cut it down to 32
    // bits would get back 300, the very value that was saved. The range has to be checked before
    // the number is narrowed.
    const std::string badBytes = bad.make(ReadAll(dir / "prefs.json"));
    ASSERT_NE(badBytes, ReadAll(dir / "prefs.json")) << "the case did not change the file";
    WriteAll(dir / "prefs.json", badBytes);

    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        // With a backup present, an older coin of 250 is there to be had, yet it must not be used:
        // mixing it with the newer name would produce a state that was never saved.
        EXPECT_FALSE(s.HasKey("coin"));         // the game's default applies
        EXPECT_EQ(s.GetString("name"), "Ana");  // the newest good value, not the backup's
        const auto errors = PrefErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("\"coin\""), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("default"), std::string::npos) << errors[0];
        const auto aside = FilesStartingWith("prefs.json.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadAll(dir / aside[0]), badBytes);
        EXPECT_NE(errors[0].find(aside[0]), std::string::npos) << errors[0];
        // Opening has queued the repaired file, and this waits until it is on disk for the next
        // store to read.
        s.Flush();
    }
    // The repaired file is the main file now; the backup was not replaced by the damaged one.
    PrefStore again;
    ASSERT_TRUE(again.Open(dir));
    EXPECT_FALSE(again.HasKey("coin"));
    EXPECT_EQ(again.GetString("name"), "Ana");
    // Still the one error from the first open. The repaired file loads without a complaint, so the
    // player is not told of the same damage at every start.
    EXPECT_EQ(PrefErrors().size(), 1u);
    if (withBackup) {
        EXPECT_EQ(ReadAll(dir / "prefs.json.bak"), backupBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreBadValueTest,
                         ::testing::Combine(::testing::ValuesIn(kBadValue), ::testing::Bool()),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) ? "_WithBackup" : "_NoBackup");
                         });

TEST_F(PrefStoreTest, EachDamagedValueIsSaidInItsOwnLine) {
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        s.SetInt("coin", 300);
        s.SetInt("UNDO", 3);
        s.SetString("name", "Ana");
        ASSERT_EQ(s.SaveNow(), SaveResult::Written);
    }
    std::string bytes = ReadAll(dir / "prefs.json");
    bytes = Replace(bytes, "{\"i\":300,", "{\"i\":999,");
    // The comma after the 3 keeps this from matching an entry that merely begins with that digit,
    // such as 300.
    bytes = Replace(bytes, "{\"i\":3,", "{\"i\":\"3\",");
    WriteAll(dir / "prefs.json", bytes);
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_FALSE(s.HasKey("coin"));
    EXPECT_FALSE(s.HasKey("UNDO"));
    EXPECT_EQ(s.GetString("name"), "Ana");
    const auto errors = PrefErrors();
    ASSERT_EQ(errors.size(), 2u);
    // UNDO is reported first although it was set second, which fits keys visited in byte order,
    // where capitals come before small letters.
    EXPECT_NE(errors[0].find("\"UNDO\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"coin\""), std::string::npos) << errors[1];
}

TEST_F(PrefStoreTest, AValueRemovedFromTheFileKeepsTheOthers) {
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        s.SetInt("coin", 300);
        s.SetString("name", "Ana");
        ASSERT_EQ(s.SaveNow(), SaveResult::Written);
    }
    const std::string good = ReadAll(dir / "prefs.json");
    // The comma goes with the entry, so the rest is still valid JSON, and the checksum of the
    // remaining value still fits. Just the checksum over all the values can show that something is
    // missing.
    WriteAll(dir / "prefs.json", Replace(good, "\"coin\":" + EntryText(good, "coin") + ",", ""));
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_FALSE(s.HasKey("coin"));
    EXPECT_EQ(s.GetString("name"), "Ana");
    ASSERT_EQ(PrefErrors().size(), 1u);
    EXPECT_NE(PrefErrors()[0].find("checksum"), std::string::npos) << PrefErrors()[0];
}

// Something that is not a file where the store keeps one: a FIFO would block the opening
// read forever (before any window), a folder would refuse every save.
TEST_F(PrefStoreTest, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
    fs::create_directories(dir);
    // Opening a FIFO for reading normally waits until some process opens it for writing, and none
    // does here. A store that opened the path before looking at its type would hang this test.
    ASSERT_EQ(::mkfifo((dir / "prefs.json").c_str(), 0644), 0);
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));  // returns at once: nothing writes to the FIFO
    EXPECT_FALSE(s.HasKey("coin"));
    ASSERT_EQ(PrefErrors().size(), 1u);
    EXPECT_NE(PrefErrors()[0].find("not a regular file"), std::string::npos) << PrefErrors()[0];
    s.SetInt("coin", 5);
    ASSERT_EQ(s.SaveNow(), SaveResult::Written);
    // The save has to put a new file in place of the FIFO. Writing into it would leave the FIFO at
    // this path.
    EXPECT_TRUE(fs::is_regular_file(dir / "prefs.json"));
}

struct BlockedPathCase {
    const char* path;   // a folder is made there
    bool saysBackup;    // the one log line is about the backup
};

TEST_F(PrefStoreTest, AFolderAtTheBackupOrATemporaryPathDoesNotStopSaving) {
    const BlockedPathCase cases[] = {
        {"prefs.json.bak", true},
        {"prefs.json.tmp", false},
        {"prefs.json.bak.tmp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        fs::remove_all(dir);
        {
            PrefStore first;  // a player with a saved game
            ASSERT_TRUE(first.Open(dir));
            first.SetInt("coin", 0);
            ASSERT_EQ(first.SaveNow(), SaveResult::Written);
        }
        fs::remove(dir / c.path);
        // The inner folder matters: an empty folder could be cleared by a plain remove, while one
        // with content makes that fail.
        fs::create_directories(dir / c.path / "inside");  // not even empty
        // The log is shared by all rounds of the loop, so each round judges the lines from here
        // on.
        const size_t before = lines.size();
        {
            PrefStore s;
            ASSERT_TRUE(s.Open(dir));
            // Three rounds through both ways of saving make six saves, enough to show whether the
            // store repeats its message.
            for (int i = 1; i <= 3; ++i) {
                s.SetInt("coin", i);
                EXPECT_EQ(s.SaveNow(), SaveResult::Written);
                s.Save();
                s.Flush();
            }
        }
        PrefStore again;
        ASSERT_TRUE(again.Open(dir));
        EXPECT_EQ(again.GetInt("coin"), 3);
        const auto errors = PrefErrors(before);
        if (c.saysBackup) {
            ASSERT_EQ(errors.size(), 1u);  // once for the session, not once a save
            EXPECT_NE(errors[0].find("prefs.json.bak"), std::string::npos) << errors[0];
        } else {
            // The text after the check is evaluated just when the check fails, so errors[0] is not
            // touched while the list is empty.
            EXPECT_TRUE(errors.empty()) << errors[0];
        }
        // The store has to work around the folder and leave it with its content, not delete
        // something it did not make.
        EXPECT_TRUE(fs::is_directory(dir / c.path));
    }
}

TEST_F(PrefStoreTest, BadMainFileAndBadBackupFallBackToDefaultsInOneLine) {
    fs::create_directories(dir);
    WriteAll(dir / "prefs.json", "garbage");
    // This is valid JSON with a known version but no values or checksum, so the backup fails for
    // another reason than the main file does.
    WriteAll(dir / "prefs.json.bak", "{\"format\":1}");
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_FALSE(s.HasKey("coin"));
    ASSERT_EQ(PrefErrors().size(), 1u);
    EXPECT_NE(PrefErrors()[0].find("defaults"), std::string::npos);
    EXPECT_EQ(FilesStartingWith("prefs.json.corrupt-").size(), 1u);
    EXPECT_EQ(FilesStartingWith("prefs.json.bak.corrupt-").size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.bak"));
}

// ---------------------------------------------------------------------------------------------
// Process death in the middle of saving

// The content of save number n: every key depends on n, the set of keys and the text length
// change with n, so a file mixing two saves cannot pass for either.
constexpr int kExtraKeys = 7;
std::string SnapshotText(int n) {
    std::string t;
    // Repeats the piece between 1 and 150 times, and the length jumps instead of growing: save 1
    // has 38 pieces, save 4 has 149 and save 5 has 36. Shorter texts after longer ones would
    // expose old bytes left at the end of a file.
    for (int r = 0; r < (n * 37) % 150 + 1; ++r) t += "\xC3\xA9toile-" + std::to_string(n) + ";";
    return t;
}
void ApplySnapshot(PrefStore& s, int n) {
    s.SetInt("n", n);
    s.SetInt("neg", -n);
    s.SetInt("big", INT_MAX - n);
    s.SetString("text", SnapshotText(n));
    for (int k = 0; k < kExtraKeys; ++k) {
        const std::string key = "k" + std::to_string(k);
        // Save n sets the first n % 8 extra keys and deletes the rest. Save 10 has k0 = 100 and k1
        // = 101, save 15 has all seven and save 16 has none. Without the deletes, keys of older
        // saves would remain and the set would stop depending on n.
        if (k < n % (kExtraKeys + 1)) s.SetInt(key, n * 10 + k);
        else s.DeleteKey(key);
    }
}
// Empty when n is 0 (nothing saved yet), else the whole of snapshot n.
void ExpectSnapshot(const PrefStore& s, int n) {
    if (n == 0) {
        EXPECT_FALSE(s.HasKey("n"));
        EXPECT_FALSE(s.HasKey("text"));
        return;
    }
    // The default 1 cannot pass for a stored value, since neg is below zero for every n above 0
    // and big stays close to INT_MAX.
    EXPECT_EQ(s.GetInt("neg", 1), -n);
    EXPECT_EQ(s.GetInt("big", 1), INT_MAX - n);
    EXPECT_EQ(s.GetString("text", "<none>"), SnapshotText(n));
    for (int k = 0; k < kExtraKeys; ++k) {
        const std::string key = "k" + std::to_string(k);
        if (k < n % (kExtraKeys + 1)) EXPECT_EQ(s.GetInt(key, -1), n * 10 + k) << key;
        else EXPECT_FALSE(s.HasKey(key)) << key;
    }
}

// Runs in the child: saves ever newer snapshots, reporting each one that is on disk.
[[noreturn]] void SaveForever(const fs::path& dir, int reportFd) {
    PrefStore s;
    s.Open(dir);
    // Carries on from the number found on disk, so the numbers keep rising from one child to the
    // next.
    for (int n = s.GetInt("n", 0) + 1;; ++n) {
        ApplySnapshot(s, n);
        if (n % 3 == 0) {
            s.Save();  // through the writer thread
            // Save returns before the write is done, so without this wait the child would report a
            // save that may not be on disk yet.
            s.Flush();
        } else {
            s.SaveNow();
        }
        // The report comes after the save, so the parent may take each number it reads as on disk.
        // _exit leaves without running the exit handlers the child inherited from the test
        // process.
        if (::write(reportFd, &n, sizeof n) != sizeof n) ::_exit(2);
    }
}

TEST_F(PrefStoreTest, KilledWhileSavingLeavesACompleteEarlierSave) {
    fs::create_directories(dir);
    // A fixed seed gives the same delays on every run. Where exactly the child is when it dies
    // still depends on the machine.
    std::mt19937 rng(0x7117e5);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    int lastCommitted = 0;
    int iterationsWithCommits = 0;
    for (int iteration = 0; iteration < 40; ++iteration) {
        SCOPED_TRACE(iteration);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            // Does not return, so the child cannot run on into the parent's part of the loop.
            SaveForever(dir, fds[1]);
        }
        ::close(fds[1]);
        // Let the child land one save first (a loaded machine may be slow to start it), then
        // pick the moment of death. Real time only chooses that moment; nothing depends on it.
        int n = 0, reported = 0;
        // Blocks until the first report arrives or the child ends. The parent has closed its own
        // writing end by now. Otherwise the pipe would never report its end, and the loop that
        // drains it after the kill would wait forever.
        if (::read(fds[0], &n, sizeof n) == sizeof n) reported = n;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child that left through _exit, for example because its report could not be written,
        // was not killed while saving and would prove nothing.
        EXPECT_TRUE(WIFSIGNALED(status)) << "child ended on its own, status " << status;

        while (::read(fds[0], &n, sizeof n) == sizeof n) reported = n;
        ::close(fds[0]);
        if (reported > 0) {
            // Each child starts one above the number that was loaded last, so its reports have to
            // be higher.
            EXPECT_GT(reported, lastCommitted);
            lastCommitted = reported;
            ++iterationsWithCommits;
        }

        const size_t linesBefore = lines.size();
        PrefStore s;
        ASSERT_TRUE(s.Open(dir));
        const int loaded = s.GetInt("n", 0);
        // Everything reported is on disk; the save in flight may or may not have landed.
        EXPECT_GE(loaded, lastCommitted);
        // If 12 was the last report, save 13 may have landed with the child killed before it could
        // say so, but save 14 cannot start until 13 is reported. So 12 and 13 are the two numbers
        // allowed.
        EXPECT_LE(loaded, lastCommitted + 1);
        ExpectSnapshot(s, loaded);
        // Takes over an unreported save that did land, because the next child counts on from
        // there.
        lastCommitted = loaded;
        EXPECT_TRUE(PrefErrors(linesBefore).empty()) << PrefErrors(linesBefore)[0];
        EXPECT_TRUE(FilesStartingWith("prefs.json.corrupt").empty());
        // Open has already cleared the temporaries the killed save may have left, so none may be
        // found now.
        EXPECT_TRUE(FilesStartingWith("prefs.json.tmp").empty());
        EXPECT_TRUE(FilesStartingWith("prefs.json.bak.tmp").empty());
        // After a failure the running number can no longer be relied on, and later rounds would
        // mostly repeat the same error.
        if (HasFailure()) break;
    }
    // Guards against a test that never let the child save at all.
    EXPECT_EQ(iterationsWithCommits, 40);
    // One save in each of the 40 rounds already brings the number to 40, so going past it shows
    // that some child was killed after more than a single save.
    EXPECT_GT(lastCommitted, 40);
}

// ---------------------------------------------------------------------------------------------
// Transactions: several values, one save

TEST_F(PrefStoreTest, ATransactionReachesTheDiskOnceWhenItsOutermostScopeEnds) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    s.SetInt("coin", 100);
    s.Save();
    s.Flush();
    // Counted after the first save, so the checks below speak of what the transaction adds.
    const int writes = s.WriteCount();
    {
        // The scope needs a name. An unnamed temporary would be destroyed at the end of this line,
        // and the changes below would not belong to any transaction.
        const PrefStore::Transaction outer(s);
        EXPECT_TRUE(s.InTransaction());
        s.SetInt("coin", 50);
        s.Save();
        {
            const PrefStore::Transaction inner(s);  // joins the outer one
            s.SetInt("UNDO", 9);
            s.Save();
            EXPECT_EQ(s.SaveNow(), SaveResult::Deferred) << "a synchronous save inside waits for the end as well";
        }
        // The inner scope has ended by now, so this also shows that leaving a nested scope writes
        // nothing by itself.
        EXPECT_EQ(s.WriteCount(), writes) << "nothing written while the transaction is open";
        // Lets a write that should not have been queued reach the disk, where the next store would
        // find it.
        s.Flush();
        PrefStore disk;
        ASSERT_TRUE(disk.Open(dir));
        EXPECT_EQ(disk.GetInt("coin", 0), 100) << "the disk still holds the values before";
        EXPECT_FALSE(disk.HasKey("UNDO"));
        EXPECT_EQ(s.GetInt("coin", 0), 50) << "memory has the change at once";
    }
    EXPECT_FALSE(s.InTransaction());
    // The count has already gone up before the flush below, so it counts saves handed over and not
    // saves that have landed.
    EXPECT_EQ(s.WriteCount(), writes + 1) << "one save for the whole change";
    s.Flush();
    {
        PrefStore disk;
        ASSERT_TRUE(disk.Open(dir));
        EXPECT_EQ(disk.GetInt("coin", 0), 50);
        EXPECT_EQ(disk.GetInt("UNDO", 0), 9);
    }
    // A transaction that changed nothing saves nothing; setters outside save at once as before.
    { const PrefStore::Transaction idle(s); }
    EXPECT_EQ(s.WriteCount(), writes + 1);
    s.SetInt("coin", 7);
    s.Save();
    EXPECT_EQ(s.WriteCount(), writes + 2);
}

// Each way a transaction can end, from coin 100 in memory and on disk: what memory holds after
// it, what the disk holds, how many saves it handed to the disk and how often the rollback
// listener heard of a rollback.
TEST_F(PrefStoreTest, ATransactionCommitsAllOfItsChangeOrNoneOfIt) {
    using Body = std::function<void(PrefStore&, const fs::path&)>;
    using Scope = PrefStore::Transaction;
    struct Case {
        const char* what;
        // Gets the store and its folder, opens and ends its own scopes, and lets no exception out.
        Body body;
        int memoryCoin, diskCoin;
        bool extraKept;  // the key "extra" the body sets survives
        // Saves beyond the one that puts coin 100 on disk, so WriteCount is expected to be 1 +
        // writes. Rollbacks are counted per scope, not per exception.
        int writes, rollbacks;
        // When set, diskCoin is what the disk holds after the folder has been made again and one
        // more save has gone through.
        bool diskGone = false;  // the data folder vanished: the commit's write fails
    };
    // Used by bodies while their transaction is still open. The 1 is the save made before the body
    // runs. A failing ASSERT returns from this lambda alone, so the body goes on after it.
    const auto expectDiskUntouched = [](PrefStore& s, const fs::path& at) {
        EXPECT_EQ(s.WriteCount(), 1) << "nothing written while the transaction is open";
        s.Flush();
        PrefStore disk;
        ASSERT_TRUE(disk.Open(at));
        EXPECT_EQ(disk.GetInt("coin"), 100);
    };
    const Case cases[] = {
        {"commit", [](PrefStore& s, const fs::path&) {
             const Scope t(s);
             s.SetInt("coin", 50);
             s.SetInt("extra", 1);
             s.Save();
         }, 50, 50, true, 1, 0},
        {"an exception leaves the scope", [](PrefStore& s, const fs::path&) {
             try {
                 const Scope t(s);
                 s.SetInt("coin", 50);
                 s.SetInt("extra", 1);
                 s.Save();
                 throw std::runtime_error("the purchase cannot be granted");
             } catch (const std::runtime_error&) {
             }
         }, 100, 100, false, 0, 1},
        {"explicit rollback", [](PrefStore& s, const fs::path&) {
             Scope t(s);
             s.SetInt("coin", 50);
             s.SetInt("extra", 1);
             s.Save();
             // The save requested before the rollback is dropped with the change, hence no write
             // for this case.
             t.Rollback();
         }, 100, 100, false, 0, 1},
        {"a rollback, then a change that is kept", [](PrefStore& s, const fs::path&) {
             Scope t(s);
             s.SetInt("coin", 50);
             s.SetInt("extra", 1);
             s.Save();
             t.Rollback();
             // The scope is still open after a rollback, so this change belongs to it and is saved
             // when it ends. Coin ends as 70, while extra stays gone.
             s.SetInt("coin", 70);
             s.Save();
         }, 70, 70, false, 1, 1},
        {"an inner rollback undoes the inner change only", [](PrefStore& s, const fs::path&) {
             const Scope outer(s);
             s.SetInt("coin", 50);
             s.Save();
             Scope inner(s);
             s.SetInt("coin", 10);
             s.SetInt("extra", 1);
             s.Save();
             // Goes back to the state in which the inner scope began, so coin returns to 50 and
             // not to 100. The scopes end in reverse order, the inner one first, and the outer one
             // then commits the 50.
             inner.Rollback();
         }, 50, 50, false, 1, 1},
        {"an exception caught between nested scopes", [](PrefStore& s, const fs::path&) {
             const Scope outer(s);
             s.SetInt("coin", 50);
             s.Save();
             // The exception is caught inside the outer scope, so it ends just the inner one. The
             // outer scope ends normally and commits.
             try {
                 const Scope inner(s);
                 s.SetInt("extra", 1);
                 throw std::runtime_error("inner");
             } catch (const std::runtime_error&) {
             }
         }, 50, 50, false, 1, 1},
        {"an exception through both scopes", [expectDiskUntouched](PrefStore& s, const fs::path& at) {
             try {
                 const Scope outer(s);
                 s.SetInt("coin", 50);
                 const Scope inner(s);
                 s.SetInt("extra", 1);
                 s.Save();
                 // Checked before the throw, while both scopes are open and a save has been asked
                 // for.
                 expectDiskUntouched(s, at);
                 throw std::runtime_error("both");
             } catch (const std::runtime_error&) {
             }
         }, 100, 100, false, 0, 2},
        {"SaveNow inside is deferred to the commit", [expectDiskUntouched](PrefStore& s, const fs::path& at) {
             const Scope t(s);
             s.SetInt("coin", 50);
             s.SetInt("extra", 1);
             // Deferred is also a request: no Save follows in this body, and the change is still
             // written when the scope ends.
             EXPECT_EQ(s.SaveNow(), SaveResult::Deferred);
             expectDiskUntouched(s, at);
         }, 50, 50, true, 1, 0},
        {"the commit's write fails", [](PrefStore& s, const fs::path& at) {
             const Scope t(s);
             s.SetInt("coin", 50);
             s.SetInt("extra", 1);
             s.Save();
             // The folder goes while the scope is still open, so it is the write at its end that
             // fails. The attempt counts as a write and memory keeps the new values, as there is
             // no rollback for a failed disk.
             fs::remove_all(at);
         }, 50, 50, true, 1, 0, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so that none starts from values another has saved.
        const fs::path at = dir / std::to_string(index++);
        PrefStore s;
        ASSERT_TRUE(s.Open(at));
        int rollbacks = 0;
        s.SetRollbackListener([&rollbacks] { ++rollbacks; });
        s.SetInt("coin", 100);
        ASSERT_EQ(s.SaveNow(), SaveResult::Written);
        const size_t linesBefore = lines.size();
        c.body(s, at);
        EXPECT_FALSE(s.InTransaction());
        EXPECT_EQ(s.GetInt("coin"), c.memoryCoin);
        EXPECT_EQ(s.HasKey("extra"), c.extraKept);
        EXPECT_EQ(s.WriteCount(), 1 + c.writes);
        EXPECT_EQ(rollbacks, c.rollbacks);
        // A failed write shows in the log once the writer is done, so the lines are judged after
        // this wait.
        s.Flush();
        if (c.diskGone) {
            // One line says the values stayed in memory; the next save puts them on disk.
            EXPECT_EQ(PrefErrors(linesBefore).size(), 1u);
            fs::create_directories(at);
            EXPECT_EQ(s.SaveNow(), SaveResult::Written);
        } else {
            EXPECT_TRUE(PrefErrors(linesBefore).empty());
        }
        PrefStore disk;
        ASSERT_TRUE(disk.Open(at));
        EXPECT_EQ(disk.GetInt("coin"), c.diskCoin);
        EXPECT_EQ(disk.HasKey("extra"), c.extraKept);
    }
}

TEST_F(PrefStoreTest, TheDieHookEndsTheProcessRightAfterTheCountedSaveHasLanded) {
    fs::create_directories(dir);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must not leave this block in the normal way. It would go on as a second copy of
    // the test process and run TearDown, which deletes the folder the parent is about to read.
    if (pid == 0) {
        PrefStore s;
        if (!s.Open(dir)) ::_exit(2);
        s.DieAfterWrite(2);
        // There is no Flush here: the hook itself has to see the second save onto the disk and end
        // the process before a later one gets there. Status 2 would mean that Open failed, and 3
        // that the loop ran to its end.
        for (int n = 1; n <= 5; ++n) {
            s.SetInt("n", n);
            s.Save();
        }
        ::_exit(3);  // never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The hook ends the process by exiting with a status of its own, so death by a signal counts
    // as a crash and fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), PrefStore::kDiedExitStatus);
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_EQ(s.GetInt("n", 0), 2) << "the second save is on disk, nothing after it";
}

}  // namespace
