#include <zip.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"
#include "engine/platform/FileAccess.h"
#include "host/NativeCallbacks.h"
#include "shell/DownloadScene.h"
#include "shell/NativeCallbacks.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"

namespace {

using SceneChange::Screen;
namespace fs = std::filesystem;

constexpr const char* kProbe = "probe/which.txt";

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// The 0 at the end of zip_source_buffer means libzip neither owns nor frees the buffer. It reads
// the bytes at zip_close, so content must stay alive until then. A failed ASSERT returns from this
// helper only, and the calling SetUp goes on.
void makeZip(const fs::path& path, const std::string& entry, const std::string& content) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << error;
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(archive), 0);
}

// The project's assets plus a small package folder holding the probe file,
// and an expansion archive whose probe entry says otherwise.
class DownloadSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        std::random_device rd;
        // The random name keeps parallel test runs out of each other's folder. Both probe files
        // are written before boot, which is given their paths.
        folder = fs::temp_directory_path() / ("amv-download-" + std::to_string(rd()) + std::to_string(rd()));
        writeFile(folder / "package" / kProbe, "package");
        makeZip(folder / "main.obb", kProbe, "archive");
        boot(optionsWithArchive((folder / "main.obb").string()));
    }
    void TearDown() override {
        NativeBridgeCallbacks::uninstall();
        ScreenTable::clear();
        testing_support::EngineTest::TearDown();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    testing_support::BootOptions optionsWithArchive(const std::string& archive) {
        testing_support::BootOptions o;
        o.assetRoots = std::vector<std::string>{AMV_ASSETS_DIR, (folder / "package").string()};
        o.archivePath = archive;
        return o;
    }
    // Hides the base boot so that a test can call it a second time with other options and again
    // get the callbacks, the logo row and an empty logos list. The factory captures this, so
    // TearDown clears the table while the fixture still exists.
    void boot(const testing_support::BootOptions& o) {
        testing_support::EngineTest::boot(o);
        ScreenTable::clear();
        NativeBridgeCallbacks::install();
        logos.clear();
        ScreenTable::add(Screen::MakerLogo, [this] {
            logos.push_back(director()->getFrameIndex());
            return engine::Scene::create();
        });
    }

    DownloadScene* runDownload() {
        engine::Scene* scene = DownloadScene::createScene();
        director()->runWithScene(scene);
        return scene->getChildren().empty() ? nullptr : dynamic_cast<DownloadScene*>(scene->getChildren()[0]);
    }
    std::string probe() { return engine::FileAccess::shared().readText(kProbe); }
    std::string progressText(int shown) {
        return engine::TextUtils::formatChecked(DataManager::getInstance()->getLocalStringData(10043),
                                                {engine::ArgKind::Int}, {shown});
    }
    size_t calls(const char* method) { return recordingHost().countOf(method); }

    fs::path folder;
    std::vector<long> logos;
};

TEST_F(DownloadSceneTest, ProgressIsClampedToTheBarAndTheText) {
    struct Case {
        int percent;
        float width;
        int shown;
    };
    // The bar grows by 6 units per percent: 50 gives 300 and 99 gives 594. 100 is held at 99, so
    // it also gives 594 with 99 in the text, while -5 is raised to 0.
    const Case cases[] = {{-5, 0, 0}, {0, 0, 0}, {50, 300, 50}, {100, 594, 99}, {99, 594, 99}};
    DownloadScene* scene = runDownload();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getGauge(), nullptr);
    ASSERT_NE(scene->getProgressLabel(), nullptr);
    EXPECT_EQ(DataManager::getInstance()->getDownloadScene(), scene);
    // Built with text 10042, replaced at once by the first progress.
    EXPECT_EQ(scene->getProgressLabel()->getString(), progressText(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        scene->refreshProgress(c.percent);
        EXPECT_FLOAT_EQ(scene->getGauge()->getTextureRect().size.width, c.width);
        EXPECT_FLOAT_EQ(scene->getGauge()->getTextureRect().size.height, 12.0f);
        EXPECT_EQ(scene->getProgressLabel()->getString(), progressText(c.shown));
    }
    // Checks the helper itself: if text 10043 had no place for the number, the comparisons above
    // would pass whatever value was shown.
    EXPECT_NE(progressText(50).find("50"), std::string::npos);
    // The background fades in over the first second.
    stepFrames(30);
    EXPECT_GT(scene->getBackground()->getOpacity(), 0);
    EXPECT_LT(scene->getBackground()->getOpacity(), 255);
    stepFrames(30);
    EXPECT_EQ(scene->getBackground()->getOpacity(), 255);
}

TEST_F(DownloadSceneTest, AnEndBeforeTheSceneExistsGivesOnlyTheWhiteScreenForOneSecond) {
    host::deliverEndDownload();
    stepFrames(1);
    ASSERT_TRUE(DataManager::getInstance()->isDownloadFile());

    // Taken after the frame that handled the callback. Here the wait begins with the scene, so the
    // logo is due at start + 60: still absent after 59 frames and built on the next one.
    const long start = director()->getFrameIndex();
    DownloadScene* scene = runDownload();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGauge(), nullptr);
    EXPECT_EQ(scene->getProgressLabel(), nullptr);
    EXPECT_EQ(scene->getBackground(), nullptr);
    EXPECT_EQ(DataManager::getInstance()->getDownloadScene(), nullptr);
    stepFrames(59);
    EXPECT_TRUE(logos.empty());
    EXPECT_EQ(calls("setXAPKPath"), 0u);
    stepFrames(1);
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_EQ(logos[0], start + 60);
    EXPECT_EQ(calls("setXAPKPath"), 1u);
    EXPECT_TRUE(finishTransition());
    EXPECT_EQ(director()->getSceneSwitches().back().kind, "fade");
    EXPECT_FLOAT_EQ(director()->getSceneSwitches().back().duration, 0.5f);
}

TEST_F(DownloadSceneTest, TheEndRunsOnceOneSecondAfterTheFirstEndCallback) {
    DownloadScene* scene = runDownload();
    ASSERT_NE(scene, nullptr);
    stepFrames(5);
    host::deliverEndDownload();
    stepFrames(1);
    // The frame that handled the first callback. The duplicate comes 20 frames later, 20 + 39 = 59
    // frames pass without a logo, and the 60th builds it. A restarted timer would move the logo to
    // heard + 80 or later.
    const long heard = director()->getFrameIndex();
    stepFrames(20);
    // A duplicate while the timer waits does not restart or double it.
    host::deliverEndDownload();
    stepFrames(39);
    EXPECT_TRUE(logos.empty());
    stepFrames(1);
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_EQ(logos[0], heard + 60);
    EXPECT_EQ(DataManager::getInstance()->getDownloadScene(), nullptr);
    // Called again after the end, by a stale timer or by hand.
    scene->endDownload();
    scene->scheduleEndDownload();
    stepFrames(120);
    EXPECT_EQ(logos.size(), 1u);
    EXPECT_EQ(calls("setXAPKPath"), 1u);
    size_t ignored = 0;
    for (const engine::LogLine& l : engine::Log::lines())
        if (l.level == engine::LogLevel::Warning && l.text.find("DownloadScene::") != std::string::npos) ++ignored;
    // One warning each for the duplicate callback, for endDownload called by hand and for
    // scheduleEndDownload after the end.
    EXPECT_EQ(ignored, 3u);
    size_t switches = 0;
    for (const auto& s : director()->getSceneSwitches())
        if (s.kind == "fade") ++switches;
    EXPECT_EQ(switches, 1u);
}

TEST_F(DownloadSceneTest, TheArchiveIsReadBeforeThePackageOnlyAfterTheEnd) {
    EXPECT_EQ(probe(), "package");
    runDownload();
    host::deliverEndDownload();
    // The callback is handled in the first of these frames and the wait takes 60 more, so the end
    // falls on frame 61. After 59 frames the package still answers, and two more bring the archive
    // in front of it.
    stepFrames(59);
    EXPECT_EQ(probe(), "package");
    stepFrames(2);
    EXPECT_EQ(calls("setXAPKPath"), 1u);
    EXPECT_EQ(probe(), "archive");
    EXPECT_TRUE(engine::Log::contains((folder / "main.obb").string()));
}

TEST_F(DownloadSceneTest, AMissingArchiveIsLoggedWithItsPathAndTheSceneMovesOn) {
    const std::string missing = (folder / "gone.obb").string();
    // Boots again over the boot made in SetUp, now with an archive path where no file exists. The
    // end must still reach the logo screen, and the probe must still come from the package.
    boot(optionsWithArchive(missing));
    runDownload();
    host::deliverEndDownload();
    stepFrames(62);
    EXPECT_EQ(logos.size(), 1u);
    EXPECT_TRUE(engine::Log::contains(missing));
    EXPECT_EQ(probe(), "package");
}

TEST_F(DownloadSceneTest, WithoutAMakerLogoRowTheDownloadScreenStays) {
    expectErrorLog("no row for screen MakerLogo");
    ScreenTable::clear();
    DownloadScene* scene = runDownload();
    host::deliverEndDownload();
    // 70 frames go past the 61 that the end needs, so the screen has had its chance to change. The
    // single setXAPKPath call shows that the end did run and that only the switch did not happen.
    stepFrames(70);
    ASSERT_FALSE(director()->getRunningScene()->getChildren().empty());
    EXPECT_EQ(director()->getRunningScene()->getChildren()[0], scene);
    EXPECT_EQ(calls("setXAPKPath"), 1u);
}

}  // namespace
