// Scenes: a load replaces the active scene at the end of the frame, an asynchronous load on a
// later frame; persistent objects survive loads with their components and routines; a load of
// an unknown scene is logged and ignored.
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lifecycle_probe.h"

namespace engine {
namespace {

using testing::AppSceneTest;
using testing::Journal;
using testing::LogCapture;
using testing::Probe;
using testing::Take;

class SceneTest : public AppSceneTest {
protected:
    void SetUp() override {
        AppSceneTest::SetUp();
        auto& scenes = App::Get().Scenes();
        // Each built scene has one root named after it, with a probe.
        for (const char* name : {"Menu", "Play"}) {
            scenes.Register(name, [this, name](Scene& s) {
                ++builds;
                s.CreateRoot(std::string(name) + "Root")->AddComponent<Probe>(&journal, name);
            });
        }
    }
    SceneManager& Scenes() { return App::Get().Scenes(); }
    int builds = 0;
};

Routine CountFrames(int* frames) {
    for (;;) {
        co_await NextFrame{};
        ++*frames;
    }
}

TEST_F(SceneTest, LoadSceneReplacesTheActiveSceneAtTheEndOfTheFrame) {
    Node* old = scene->CreateRoot("Old");
    Probe* p = old->AddComponent<Probe>(&journal, "old");
    WeakRef<Node> oldRef(old);
    Step();
    Take(journal);

    // Asked from inside an Update: the rest of the frame still sees the old scene.
    std::string activeAtLateUpdate;
    p->hook = [&](Probe&, std::string_view ev) {
        if (ev == "Update") Scenes().LoadScene("Play");
        if (ev == "LateUpdate") activeAtLateUpdate = Scenes().ActiveName();
    };
    Step();
    EXPECT_EQ(activeAtLateUpdate, "Test");
    EXPECT_EQ(Scenes().ActiveName(), "Play");
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(oldRef);
    EXPECT_FALSE(Scenes().IsLoading());
    // The old scene goes first, then the new one wakes; it starts on the next frame.
    EXPECT_EQ(Take(journal), (Journal{"old:Update", "old:LateUpdate", "old:OnDisable", "old:OnDestroy",
                                      "Play:Awake", "Play:OnEnable"}));
    Step();
    EXPECT_EQ(Take(journal), (Journal{"Play:Start", "Play:Update", "Play:LateUpdate"}));
    ASSERT_NE(Scenes().Active()->Find("PlayRoot"), nullptr);
}

TEST_F(SceneTest, LoadSceneBetweenFramesIsNotImmediate) {
    Scenes().LoadScene("Menu");
    EXPECT_TRUE(Scenes().IsLoading());
    EXPECT_EQ(Scenes().ActiveName(), "Test");
    EXPECT_EQ(builds, 0);
    Step();
    EXPECT_EQ(Scenes().ActiveName(), "Menu");
    EXPECT_EQ(builds, 1);
}

TEST_F(SceneTest, LoadSceneAsyncHappensOnALaterFrame) {
    Scenes().LoadSceneAsync("Menu");
    Step();
    EXPECT_EQ(Scenes().ActiveName(), "Test");
    EXPECT_TRUE(Scenes().IsLoading());
    EXPECT_EQ(builds, 0);
    Step();
    EXPECT_EQ(Scenes().ActiveName(), "Menu");
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(Scenes().IsLoading());
}

TEST_F(SceneTest, LastLoadAskedWins) {
    Scenes().LoadScene("Menu");
    Scenes().LoadScene("Play");
    Step();
    EXPECT_EQ(Scenes().ActiveName(), "Play");
    EXPECT_EQ(builds, 1);
}

TEST_F(SceneTest, PersistentObjectsSurviveLoadsWithComponentsAndRoutines) {
    Node* keep = scene->CreateRoot("Keeper");
    Probe* probe = keep->AddComponent<Probe>(&journal, "keep");
    int frames = 0;
    probe->StartRoutine(CountFrames(&frames));
    Node* child = keep->AddChild("Child");
    Scenes().DontDestroyOnLoad(keep);
    EXPECT_EQ(keep->GetScene(), &Scenes().Persistent());
    EXPECT_EQ(child->GetScene(), &Scenes().Persistent());
    EXPECT_EQ(scene->RootCount(), 0u);
    WeakRef<Node> keepRef(keep);
    Take(journal);

    for (const char* next : {"Menu", "Play", "Menu"}) {
        Scenes().LoadScene(next);
        Step();
        EXPECT_EQ(Scenes().ActiveName(), next);
    }
    Step();
    EXPECT_EQ(keepRef.Get(), keep);
    EXPECT_EQ(keep->GetComponent<Probe>(), probe);
    EXPECT_EQ(keep->Find("Child"), child);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(probe->updates, 4);
    Journal j = Take(journal);
    for (const auto& line : j) EXPECT_EQ(line.rfind("keep:OnD", 0), std::string::npos) << line;
    // Found by name through the automation lookup too (persistent scene first).
    EXPECT_EQ(Scenes().Persistent().Find("Keeper"), keep);
}

TEST_F(SceneTest, DontDestroyOnLoadNeedsARoot) {
    LogCapture logs;
    Node* root = scene->CreateRoot("Root");
    Node* child = root->AddChild("Child");
    Scenes().DontDestroyOnLoad(child);
    EXPECT_TRUE(logs.Has("root"));
    EXPECT_EQ(child->GetScene(), scene);
    Scenes().DontDestroyOnLoad(nullptr);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndIgnored) {
    LogCapture logs;
    Node* stay = scene->CreateRoot("Stay");
    stay->AddComponent<Probe>(&journal, "stay");
    Take(journal);
    Scenes().LoadScene("Nowhere");
    Step();
    EXPECT_EQ(Scenes().ActiveName(), "Test");
    EXPECT_EQ(Scenes().Active(), scene);
    EXPECT_EQ(scene->Find("Stay"), stay);
    EXPECT_TRUE(logs.Has("Nowhere"));
    EXPECT_FALSE(Scenes().IsLoading());
    EXPECT_EQ(Take(journal), (Journal{"stay:Start", "stay:Update", "stay:LateUpdate"}));
}

// Two records a load can carry, of two kinds.
struct Pick {
    static constexpr const char* kKind = "a pick";
    int level = 0;
};
struct Calendar {
    static constexpr const char* kKind = "a calendar";
};

// A scene takes the one kind it was registered with, or nothing. A record of another kind never
// reaches it: one error line, and the wrong-arguments scene loads bare (or, without one, the
// load is refused and the active scene stays).
TEST_F(SceneTest, ALoadCarryingAKindItsSceneDoesNotTakeIsAnError) {
    Scenes().Register<Pick>("Level", [](Scene&) {});
    Scenes().Register<Calendar>("Home", [](Scene&) {});
    struct Case {
        const char* what;
        const char* scene;
        SceneArguments arguments;
        const char* fallback;  // "" for none
        const char* loaded;
        int pickedLevel;  // the Pick the loaded scene reads; 0 for none
        const char* error;  // "" when the load is sound
    };
    const Case cases[] = {
        {"its own kind", "Level", Pick{12}, "Home", "Level", 12, ""},
        {"nothing", "Level", {}, "Home", "Level", 0, ""},
        {"another kind", "Level", Calendar{}, "Home", "Home", 0,
         "scene 'Level' takes a pick, not a calendar; loading 'Home' instead"},
        {"a scene that takes nothing", "Menu", Pick{3}, "Home", "Home", 0, "takes nothing, not a pick"},
        {"the fallback itself, wrongly", "Home", Pick{3}, "Home", "Home", 0, "loading 'Home' instead"},
        {"no fallback", "Level", Calendar{}, "", "Test", 0, "the load is refused and 'Test' stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenes().LoadScene("Test");
        Step();
        Scenes().SetWrongArgumentsScene(c.fallback);
        LogCapture logs;
        Scenes().LoadScene(c.scene, c.arguments);
        Step();
        EXPECT_EQ(Scenes().ActiveName(), c.loaded);
        const Pick* picked = Scenes().Active()->Arguments().Get<Pick>();
        EXPECT_EQ(picked ? picked->level : 0, c.pickedLevel);
        if (*c.error) {
            EXPECT_EQ(logs.Count("takes"), 1) << "one line says what went wrong";
            EXPECT_TRUE(logs.Has(c.error)) << (logs.lines.empty() ? "" : logs.lines[0]);
        } else {
            EXPECT_EQ(logs.Count("takes"), 0);
        }
    }
    // A reader asking for another kind than the one carried is refused, with one line.
    Scenes().SetWrongArgumentsScene("");
    Scenes().LoadScene("Home", Calendar{});
    Step();
    LogCapture logs;
    EXPECT_EQ(Scenes().Active()->Arguments().Get<Pick>(), nullptr);
    EXPECT_NE(Scenes().Active()->Arguments().Get<Calendar>(), nullptr);
    EXPECT_EQ(logs.Count("the scene carried a calendar where a pick was read"), 1);
}

TEST_F(SceneTest, UnloadSurvivesHandlersThatCreateNodes) {
    // An OnDisable that spawns an effect while its scene is being unloaded: the new roots go
    // with the scene, and the walk over the root list is not thrown off by them.
    Probe* p = scene->CreateRoot("Spawner")->AddComponent<Probe>(&journal, "spawner");
    p->hook = [&](Probe&, std::string_view ev) {
        if (ev != "OnDisable") return;
        for (int i = 0; i < 40; ++i) scene->CreateRoot("Effect")->AddComponent<Probe>(&journal, "fx");
    };
    Scenes().LoadScene("Menu");
    Step();
    EXPECT_EQ(Scenes().ActiveName(), "Menu");
    Journal j = Take(journal);
    EXPECT_EQ(std::count(j.begin(), j.end(), "fx:OnDisable"), 40);
}

TEST_F(SceneTest, PendingDestroyIsFlushedInBothScenes) {
    Node* a = scene->CreateRoot("A");
    Node* p = scene->CreateRoot("P");
    Scenes().DontDestroyOnLoad(p);
    WeakRef<Node> ra(a), rp(p);
    a->Destroy();
    p->Destroy();
    Step();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rp);
    EXPECT_EQ(Scenes().Persistent().RootCount(), 0u);
}

}  // namespace
}  // namespace engine
