/*
 * Gives each test a freshly reset engine, a data folder of its own and a recording host, and moves
 * time by explicit frames. Booting resets the global state and then installs the host; shutting
 * down takes it apart in dependency order, screens before singletons before host. A relaunch does
 * part of both, keeping the data folder and what the host remembers outside the process. All
 * stepping ends in one function, so host answers and the director's loop advance together.
 */
#include "support/Harness.h"

#include <filesystem>
#include <map>
#include <random>

#include "core/DataManager.h"
#include "core/SaveStream.h"
#include "core/UserData.h"
#include "engine/2d/GLView.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileAccess.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/2d/Label.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "engine/base/Random.h"
#include "engine/base/TaskQueue.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/ui/WebView.h"
#include "host/CallSurface.h"
#include "support/Input.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {
// The host of the booted harness, ticked by every frame the harness steps.
host::RecordingHost* gFrameHost = nullptr;
}  // namespace

// The host goes first so that what it posts in its tick can be handled in the same frame. Outside
// a boot there is no host and the director steps alone.
void stepOneFrame(float dt) {
    if (gFrameHost) gFrameHost->tick();
    engine::Director::getInstance()->mainLoop(dt);
}

void EngineTest::SetUp() { boot(BootOptions{}); }

void EngineTest::boot(const BootOptions& options) {
    // SetUp has already booted with the defaults, so a test that boots again comes through here
    // and gets a new data folder, without the earlier one's saves.
    if (_booted) shutdown();
    engine::Log::setCapture(true);
    engine::Log::clear();
    std::random_device rd;
    // Two random numbers in the name keep test processes running side by side out of each other's
    // save files.
    fs::path dir = fs::temp_directory_path() / ("amv-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    _writable = dir.string() + "/";
    engine::GLView::setDefaultFrameSize(options.frameSize);

    // Kept because a relaunch sets up the file access again and needs the same asset roots.
    _options = options;
    setUpFiles();
    engine::KeyValueStore::shared().reset();
    engine::AudioEngine::reset();
    engine::Platform::setExitIntercept(true);
    engine::Platform::reset();
    if (options.language) engine::Platform::setDeviceLanguage(*options.language);
    if (options.clock)
        engine::Platform::setFixedTime(options.clock->seconds, options.clock->date.year, options.clock->date.month,
                                       options.clock->date.day);
    resetEngineCaches();
    // Scenario tests seed; rule tests script on top of this.
    engine::Random::shared().reset();
    engine::Random::shared().seed(options.engineSeed);
    engine::Random::shared().setRecording(true);
    // Turns a complaint of the generator into a test failure. The hook stays on the shared object,
    // so shutdown takes it off again.
    engine::Random::shared().setFailureHook([](const std::string& what) { ADD_FAILURE() << what; });
    engine::Rand48::shared().reset();
    engine::Rand48::shared().seed(options.systemSeed);
    engine::Rand48::shared().setRecording(true);
    engine::Rand48::shared().setFailureHook([](const std::string& what) { ADD_FAILURE() << what; });
    engine::AudioEngine::setExistsCheck(nullptr);
    engine::AudioEngine::setRecording(true);
    // The director is looked up at each call and not captured, since a relaunch destroys it and a
    // later one takes its place.
    engine::AudioEngine::setFrameCounter([] { return engine::Director::getInstance()->getFrameIndex(); });

    installNewHost(options.archivePath);
    driver::setFrameStepper([](float dt) { stepOneFrame(dt); });
    _booted = true;
}

void EngineTest::setUpFiles() {
    auto& files = engine::FileAccess::shared();
    files.reset();
    files.setAssetRoots(_options.assetRoots ? *_options.assetRoots : std::vector<std::string>{AMV_ASSETS_DIR});
    files.setWritablePath(_writable);
}

void EngineTest::installNewHost(const std::optional<std::string>& archivePath) {
    _host = std::make_unique<host::RecordingHost>();
    _host->setFrameCounter([] {
        // The host may ask for the frame while no director exists, as during a relaunch; peeking
        // then gives 0 and creates none.
        engine::Director* d = engine::Director::peekInstance();
        return d ? d->getFrameIndex() : 0L;
    });
    _host->setArchivePath(archivePath);
    _host->setArchivePathSink([](const std::string& path) { engine::FileAccess::shared().setArchivePath(path); });
    // Only a plain pointer is handed over and _host stays the owner, so a host must be uninstalled
    // before it is replaced or destroyed.
    host::installHost(_host.get());
    gFrameHost = _host.get();
}

void EngineTest::relaunchProcess() {
    if (!_booted) {
        ADD_FAILURE() << "relaunchProcess: the harness is not booted";
        return;
    }
    // A dying process takes its listeners along; no screen removes them.
    if (engine::Director* d = engine::Director::peekInstance()) d->getEventDispatcher()->removeAllEventListeners();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::drain();
    restartGameProcess();
    // The worker has to be finished before the queue is cleared below, or a late answer of the old
    // process could reach the new one.
    _host->waitForWorker();
    host::installHost(nullptr);
    engine::TaskQueue::clear();

    // What outlives the process: the device's account and the cloud.
    const std::map<int, std::vector<uint8_t>> cloud = _host->cloudCopies();
    // These are copies, because installNewHost destroys the host they are read from.
    const bool signedIn = _host->signedIn();
    const host::FaithfulHost::Answers answers = _host->answers();
    const std::optional<std::string> archive = _host->archivePath();
    installNewHost(archive);
    for (const auto& [index, bytes] : cloud) _host->setCloudCopy(index, bytes);
    _host->setSignedIn(signedIn);
    _host->answers() = answers;

    // The engine's state of the old process: caches, the open archive, sound.
    resetEngineCaches();
    // _writable is unchanged, so the new process finds the old one's saves. The random generators
    // are not reseeded and carry on their sequences.
    setUpFiles();
    engine::AudioEngine::reset();
    engine::AudioEngine::setRecording(true);
    engine::AudioEngine::setFrameCounter([] { return engine::Director::getInstance()->getFrameIndex(); });
}

// Screens are left alone here, so a caller with screens still running destroys the director first,
// as relaunchProcess and shutdown do.
void EngineTest::restartGameProcess() {
    UserData::releaseInstance();
    DataManager::destroyInstanceForTests();
    engine::KeyValueStore::shared().reset();
}

void EngineTest::resetEngineCaches() {
    engine::SpriteFrameCache::getInstance()->reset();
    engine::TextureCache::getInstance()->reset();
    engine::SizeManifest::shared().reset();
    engine::Label::resetFontRecord();
    engine::WebView::resetLoadRecord();
}

void EngineTest::shutdown() {
    // Screens go first, while the game's singletons they hold still exist, as
    // in the process.
    engine::Director::destroyInstance();
    // Releases what the dying screens left in the pool while the singletons are still there.
    engine::AutoreleasePool::drain();
    restartGameProcess();
    // A fault armed and never reached must not hit the next test.
    SaveStream::failWriteForTests(0, SaveStream::Fault::None);
    // Kept until here: screens tearing down still call the host.
    if (_host) {
        // A test may have installed a host of its own; the global one is cleared only if it is
        // ours.
        if (host::currentHost() == _host.get()) host::installHost(nullptr);
        _host->waitForWorker();
        gFrameHost = nullptr;
        _host.reset();
    }
    engine::TaskQueue::clear();
    resetEngineCaches();
    engine::AudioEngine::reset();
    engine::AudioEngine::setExistsCheck(nullptr);
    engine::Random::shared().setFailureHook(nullptr);
    engine::Rand48::shared().setFailureHook(nullptr);
    std::error_code ec;
    // With the error code, a folder that cannot be removed neither throws nor fails the test.
    if (!_writable.empty()) fs::remove_all(_writable, ec);
    _writable.clear();
    engine::FileAccess::shared().reset();
    engine::Platform::reset();
    driver::setFrameStepper(nullptr);
    _booted = false;
}

// The log is read after shutdown so that errors logged while screens and host go down count too. A
// line passes if it contains any declared fragment; a declared error that never comes is no
// failure.
void EngineTest::TearDown() {
    shutdown();
    for (const auto& line : engine::Log::lines()) {
        if (line.level != engine::LogLevel::Error) continue;
        bool expected = false;
        for (const auto& f : _expectedErrors)
            if (line.text.find(f) != std::string::npos) expected = true;
        if (!expected) ADD_FAILURE() << "unexpected error log: " << line.text;
    }
    engine::Log::clear();
    engine::Log::setCapture(false);
}

void EngineTest::stepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) stepOneFrame(dt);
}

void EngineTest::stepSeconds(float seconds, float dt) {
    // Rounds to the nearest frame, since the division may land just below a whole number: 5 s
    // gives 300 frames, not 299. Less than half a frame steps nothing.
    int frames = static_cast<int>(seconds / dt + 0.5f);
    stepFrames(frames, dt);
}

// The condition is tested before each frame and once after the last, so one that already holds
// costs no frame and one met by the final frame still counts.
bool EngineTest::stepUntil(const std::function<bool()>& cond, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (cond()) return true;
        stepOneFrame();
    }
    if (cond()) return true;
    ADD_FAILURE() << "condition not reached within " << maxFrames << " frames";
    return false;
}

bool EngineTest::finishTransition(int maxFrames) {
    // Both are asked because a replacement can be waiting while no transition runs yet.
    return stepUntil([this] { return !director()->isTransitionRunning() && !director()->hasPendingScene(); },
                     maxFrames);
}

void EngineTest::setFrameSize(const engine::Size& pixels) {
    engine::GLView::setDefaultFrameSize(pixels);
    // There is no view until the application has made one; the default set above then covers it.
    if (engine::GLView* view = director()->getOpenGLView()) view->setFrameSize(pixels.width, pixels.height);
}

void EngineTest::enterBackground() {
    engine::Application* app = engine::Application::getInstance();
    if (!app) {
        ADD_FAILURE() << "enterBackground: no application object";
        return;
    }
    app->applicationDidEnterBackground();
}

void EngineTest::enterForeground() {
    engine::Application* app = engine::Application::getInstance();
    if (!app) {
        ADD_FAILURE() << "enterForeground: no application object";
        return;
    }
    app->applicationWillEnterForeground();
}

}  // namespace testing_support
