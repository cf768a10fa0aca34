/*
 * Checks how long particle systems stay active and which copy of an emitter file they are built
 * from. Small plists are written under the asset root, systems are created from them by path, and
 * the scene is stepped frame by frame, so a duration becomes an exact frame count. The later tests
 * create one path again and again while the archive and the roots change, and tell the copies
 * apart by duration and life. FileAccess and Log are shared state, so their records are cleared
 * before a creation whose traces are checked.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <string>

#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Scene.h"
#include "engine/actions/Action.h"
#include "engine/platform/FileAccess.h"
#include "tests/engine/AssetFixture.h"

using engine::ParticleSystem;
using engine::ParticleSystemQuad;
using engine::Scene;

namespace {

class ParticleTest : public engine_test::AssetTest {
protected:
    void SetUp() override {
        // The base class goes first, because the lines below use the director() it provides.
        AssetTest::SetUp();
        _scene = Scene::create();
        director()->runWithScene(_scene);
        // One frame passes before a test adds any system, so frame 1 of a test is the first step
        // after its own addChild.
        stepFrames(1);
    }

    // Both arguments are whole plist elements, not bare numbers, so a case can choose the tag too:
    // flash.plist gives its duration as an integer, burst.plist as a real.
    std::string emitter(const std::string& duration, const std::string& life = "<real>0.8</real>") {
        return plist("<dict><key>duration</key>" + duration + "<key>particleLifespan</key>" + life +
                     "<key>emissionRate</key><real>40</real></dict>");
    }

    // A zip at path holding one entry.
    static void writeZip(const std::filesystem::path& path, const char* entry, const std::string& content) {
        int error = 0;
        // ZIP_TRUNCATE empties an archive that already exists, so rememberedMisses can write the
        // same path on each of its three runs.
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // A failed ASSERT returns from this helper only; callers have to test HasFatalFailure() to
        // stop as well.
        ASSERT_NE(archive, nullptr) << error;
        // With 0 as the last argument libzip neither copies nor frees the buffer. It is read when
        // zip_close writes the archive, so content has to stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, entry, source, ZIP_FL_OVERWRITE), 0);
        ASSERT_EQ(zip_close(archive), 0);
    }

    void rememberedMisses(int clearEvery);

    Scene* _scene = nullptr;
};

TEST_F(ParticleTest, FiniteDurationEndsItselfOnTimeAndEndlessSystemsStayActive) {
    writeFile("particle/burst.plist", emitter("<real>0.5</real>"));
    writeFile("particle/flash.plist", emitter("<integer>0</integer>"));
    writeFile("particle/fire.plist", emitter("<real>-1</real>", "<real>1.5</real>"));
    writeFile("particle/odd.plist", emitter("<real>-3</real>"));

    struct Case {
        const char* file;
        float duration;
        float life;
        int lastActiveFrame;  // -1: never ends
    };
    // Any new case has to go before missing.plist, since the placeholder check after the loop
    // takes the last system. The -3 in odd.plist must come out as DURATION_INFINITY, just like -1.
    const Case cases[] = {
        {"particle/burst.plist", 0.5f, 0.8f, 29},  // ends in frame 30 at 1/60 s
        {"particle/flash.plist", 0.0f, 0.8f, 0},   // ends at its first frame, not at creation
        {"particle/fire.plist", ParticleSystem::DURATION_INFINITY, 1.5f, -1},
        {"particle/odd.plist", ParticleSystem::DURATION_INFINITY, 0.8f, -1},
        {"particle/missing.plist", ParticleSystem::DURATION_INFINITY, 0.0f, -1},
    };
    std::vector<ParticleSystemQuad*> systems;
    for (const Case& c : cases) {
        ParticleSystemQuad* system = ParticleSystemQuad::create(c.file);
        ASSERT_NE(system, nullptr) << c.file;
        // Compared exactly, since 0.5 and 0 have exact float values; the life of 0.8 has none and
        // needs the tolerant comparison.
        EXPECT_EQ(system->getDuration(), c.duration) << c.file;
        EXPECT_FLOAT_EQ(system->getLife(), c.life) << c.file;
        EXPECT_TRUE(system->isActive()) << c.file;
        _scene->addChild(system);
        systems.push_back(system);
    }
    // 600 frames are 10 s, far beyond the longest finite duration here, so a system that should be
    // endless has ample time to stop wrongly.
    for (int frame = 1; frame <= 600; ++frame) {
        stepFrames(1);
        for (size_t i = 0; i < systems.size(); ++i) {
            // For burst.plist frame 29 still expects active (29 <= 29) and frame 30 does not; for
            // flash.plist frame 1 already fails 1 <= 0.
            bool shouldBeActive = cases[i].lastActiveFrame < 0 || frame <= cases[i].lastActiveFrame;
            ASSERT_EQ(systems[i]->isActive(), shouldBeActive) << cases[i].file << " at frame " << frame;
            // Never taken out of the scene by itself.
            ASSERT_EQ(systems[i]->getParent(), _scene) << cases[i].file;
        }
    }
    EXPECT_TRUE(systems.back()->isPlaceholder());
    EXPECT_TRUE(engine::Log::contains("particle/missing.plist is missing or unreadable"));
}

TEST_F(ParticleTest, StopClearsActiveAndResetStartsTheDurationAgain) {
    writeFile("particle/smoke.plist", emitter("<real>0.2</real>"));
    writeFile("particle/aura.plist", emitter("<real>-1</real>"));
    ParticleSystemQuad* aura = ParticleSystemQuad::create("particle/aura.plist");
    ParticleSystemQuad* smoke = ParticleSystemQuad::create("particle/smoke.plist");
    _scene->addChild(aura);
    _scene->addChild(smoke);

    aura->stopSystem();
    smoke->stopSystem();
    EXPECT_FALSE(aura->isActive());
    // 20 frames exceed the 12 that 0.2 s takes, so the reset below starts from a system whose
    // whole duration has gone by.
    stepFrames(20);
    EXPECT_FALSE(smoke->isActive());

    smoke->resetSystem();
    EXPECT_TRUE(smoke->isActive());
    // 0.2 s is 12 frames: still active after 11, ended by the 12th. Time left over from before the
    // reset would end it sooner.
    stepFrames(11);
    EXPECT_TRUE(smoke->isActive());
    stepFrames(1);
    EXPECT_FALSE(smoke->isActive());
    // A fade still applies to a stopped system: it is an ordinary node.
    smoke->setOpacity(0);
    EXPECT_EQ(smoke->getOpacity(), 0);
}

TEST_F(ParticleTest, DurationIsHeldWhileTheSystemIsOutOfTheScene) {
    writeFile("particle/burst.plist", emitter("<real>0.5</real>"));
    // No scene holds the system during the first 60 frames, so the RefPtr keeps it alive.
    engine::RefPtr<ParticleSystemQuad> system(ParticleSystemQuad::create("particle/burst.plist"));
    // A full second, twice the duration, must not count. The 30 frames of 0.5 s start only with
    // addChild below.
    stepFrames(60);
    EXPECT_TRUE(system->isActive());
    _scene->addChild(system.get());
    stepFrames(29);
    EXPECT_TRUE(system->isActive());
    stepFrames(1);
    EXPECT_FALSE(system->isActive());
}

}  // namespace

// Effects remember what their files said; mounting or dropping the archive, or
// changing the roots, must still decide where the next creation reads from.
TEST_F(ParticleTest, RememberedFilesFollowTheArchiveAndTheRoots) {
    writeFile("particle/hit.plist", emitter("<real>0.5</real>"));
    const std::string packed = emitter("<real>2</real>", "<real>0.3</real>");
    const std::filesystem::path zipPath = _root / "main.obb";
    writeZip(zipPath, "particle/hit.plist", packed);
    // Without the archive the checks below would mean nothing, and the helper's ASSERT cannot
    // leave this test.
    if (HasFatalFailure()) return;
    engine::FileAccess& files = engine::FileAccess::shared();
    auto durationNow = [] { return ParticleSystemQuad::create("particle/hit.plist")->getDuration(); };

    EXPECT_EQ(durationNow(), 0.5f);
    // The repeat matters: the first call may read the file, while this one can be answered from
    // what was remembered.
    EXPECT_EQ(durationNow(), 0.5f);
    files.setArchivePath(zipPath.string());
    ASSERT_TRUE(files.openArchive());
    EXPECT_EQ(durationNow(), 2.0f);  // the entry wins once mounted
    // Life differs between the two copies as well (0.8 loose, 0.3 packed), so this shows that more
    // than the duration follows the archive.
    EXPECT_FLOAT_EQ(ParticleSystemQuad::create("particle/hit.plist")->getLife(), 0.3f);
    files.closeArchive();
    EXPECT_EQ(durationNow(), 0.5f);

    const std::filesystem::path other = _root / "other";
    std::filesystem::create_directories(other / "particle");
    std::ofstream(other / "particle/hit.plist") << emitter("<real>-1</real>");
    // Both roots now hold hit.plist, with -1 in the first and 0.5 in the second; the first one
    // listed has to win.
    files.setAssetRoots({other.string(), _root.string()});
    EXPECT_EQ(durationNow(), ParticleSystem::DURATION_INFINITY);

    // A missing file warns and records it at every creation.
    files.clearMissingFiles();
    engine::Log::clear();
    ParticleSystemQuad::create("particle/gone.plist");
    EXPECT_TRUE(files.wasMissing("particle/gone.plist"));
    // The creation above has already met the missing file. With record and log emptied, the checks
    // below can pass only if the second creation reports it anew.
    files.clearMissingFiles();
    engine::Log::clear();
    EXPECT_TRUE(ParticleSystemQuad::create("particle/gone.plist")->isPlaceholder());
    EXPECT_TRUE(files.wasMissing("particle/gone.plist"));
    EXPECT_TRUE(engine::Log::contains("particle/gone.plist is missing or unreadable"));
}

// A miss is remembered too, yet it must look the same at every creation, and a
// file that a new root or a mounted archive brings must be read at once. Run
// with the record cleared before every creation, before each step's first, and
// once only, so that each change (a clear, a new lookup generation) is seen
// alone.
TEST_F(ParticleTest, RememberedMissesStillWarnAndFollowTheArchiveAndTheRoots) {
    enum class Clear { EveryCreation, EveryStep, Once };
    for (const Clear clear : {Clear::EveryCreation, Clear::EveryStep, Clear::Once}) {
        // A scoped enum has no stream output, so failures show its number: 0, 1 or 2 in the order
        // declared.
        SCOPED_TRACE(static_cast<int>(clear));
        // Each step makes three creations, so 1 clears before all of them, 3 only before the
        // first, and 0 never inside the loop.
        rememberedMisses(clear == Clear::EveryCreation ? 1 : clear == Clear::EveryStep ? 3 : 0);
        if (HasFatalFailure()) return;
    }
}

// clearEvery: clear the record before every n-th creation of a step (0: only
// before the first creation of all).
void ParticleTest::rememberedMisses(int clearEvery) {
    engine::FileAccess& files = engine::FileAccess::shared();
    const std::filesystem::path other = _root / "other";
    std::filesystem::create_directories(other / "particle");
    // This copy and the packed one have different durations, 0.5 and 2, and the main root gets
    // none, so the duration alone names the source.
    std::ofstream(other / "particle/late.plist") << emitter("<real>0.5</real>");
    const std::filesystem::path zipPath = _root / "main.obb";
    writeZip(zipPath, "particle/late.plist", emitter("<real>2</real>"));
    if (HasFatalFailure()) return;
    files.setArchivePath(zipPath.string());

    struct Step {
        const char* what;
        std::vector<std::string> roots;
        bool archive;
        float duration;  // DURATION_INFINITY with placeholder: missing
        bool placeholder;
    };
    const std::string root = _root.string();
    // Missing and found alternate, so each step has to undo what the one before it left
    // remembered.
    const Step steps[] = {
        {"missing", {root}, false, ParticleSystem::DURATION_INFINITY, true},
        {"new root has it", {other.string(), root}, false, 0.5f, false},
        {"root dropped", {root}, false, ParticleSystem::DURATION_INFINITY, true},
        {"archive has it", {root}, true, 2.0f, false},
        {"archive closed", {root}, false, ParticleSystem::DURATION_INFINITY, true},
    };
    files.clearMissingFiles();
    bool noted = false;  // the record holds the path
    for (const Step& step : steps) {
        // Roots are set only when they differ. The two archive steps therefore change nothing but
        // the archive, and an extra setAssetRoots cannot hide a missing update there.
        if (step.roots != files.getAssetRoots()) files.setAssetRoots(step.roots);
        if (step.archive)
            ASSERT_TRUE(files.openArchive()) << step.what;
        else
            files.closeArchive();
        for (int creation = 0; creation < 3; ++creation) {
            // The test for 0 comes first and also keeps the remainder from dividing by zero.
            if (clearEvery > 0 && creation % clearEvery == 0) {
                files.clearMissingFiles();
                noted = false;
            }
            engine::Log::clear();
            ParticleSystemQuad* system = ParticleSystemQuad::create("particle/late.plist");
            ASSERT_NE(system, nullptr);
            // Once noted, the path stays in the record even after the file is found. With a single
            // clear, "new root has it" still expects wasMissing to be true.
            noted = noted || step.placeholder;
            EXPECT_EQ(system->getDuration(), step.duration) << step.what << " #" << creation;
            EXPECT_EQ(system->isPlaceholder(), step.placeholder) << step.what << " #" << creation;
            EXPECT_EQ(files.wasMissing("particle/late.plist"), noted) << step.what << " #" << creation;
            // One path gives one entry, however many creations missed it.
            EXPECT_EQ(files.missingFiles().size(), noted ? 1u : 0u) << step.what << " #" << creation;
            // The log was emptied just before the creation, so these lines belong to it alone. A
            // miss gives exactly two, the file access first; a hit gives none.
            const std::vector<engine::LogLine> lines = engine::Log::lines();
            if (step.placeholder) {
                ASSERT_EQ(lines.size(), 2u) << step.what << " #" << creation;
                EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
                EXPECT_EQ(lines[0].text, "FileAccess: file not found: particle/late.plist");
                EXPECT_EQ(lines[1].level, engine::LogLevel::Warning);
                EXPECT_EQ(lines[1].text, "ParticleSystem: particle/late.plist is missing or unreadable; endless placeholder");
            } else {
                EXPECT_TRUE(lines.empty()) << step.what << " #" << creation;
            }
        }
    }
}
