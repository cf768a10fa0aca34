#include "support/Harness.h"

#include <filesystem>
#include <random>

#include "engine/2d/GLView.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace testing_support {

namespace fs = std::filesystem;

void EngineTest::SetUp() { boot(BootOptions{}); }

void EngineTest::boot(const BootOptions& options) {
    if (_booted) shutdown();
    engine::Log::setCapture(true);
    engine::Log::clear();
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("amv-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    _writable = dir.string() + "/";
    engine::GLView::setDefaultFrameSize(options.frameSize);
    _booted = true;
}

void EngineTest::shutdown() {
    engine::Director::destroyInstance();
    engine::AutoreleasePool::drain();
    std::error_code ec;
    if (!_writable.empty()) fs::remove_all(_writable, ec);
    _writable.clear();
    _booted = false;
}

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
    for (int i = 0; i < n; ++i) director()->mainLoop(dt);
}

void EngineTest::stepSeconds(float seconds, float dt) {
    int frames = static_cast<int>(seconds / dt + 0.5f);
    stepFrames(frames, dt);
}

bool EngineTest::stepUntil(const std::function<bool()>& cond, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (cond()) return true;
        director()->mainLoop(1.0f / 60.0f);
    }
    if (cond()) return true;
    ADD_FAILURE() << "condition not reached within " << maxFrames << " frames";
    return false;
}

}  // namespace testing_support
