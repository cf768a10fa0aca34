// The data manager's start-up load of the five tables against a plain
// rapidjson read and parse of the same files. Goal: the load within 1.5x of
// the plain read and parse. Both run in one program, so compare their times
// from one run.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "core/DataManager.h"
#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(AMV_ASSETS_DIR);
const char* const kFiles[] = {"data/unit_param.json", "localization/en/hero_dialog.json",
                              "localization/en/hero_question.json", "data/StageInfoData.json",
                              "data/localStringData.json"};

void BM_PlainReadAndParse(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        for (const char* file : kFiles) {
            std::ifstream in(kAssets / file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            rapidjson::Document doc;
            doc.Parse(s.c_str(), s.size());
            if (doc.HasParseError() || !doc.IsArray()) state.SkipWithError("a data file does not parse");
            benchmark::DoNotOptimize(doc.Size());
            bytes += s.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PlainReadAndParse)->Unit(benchmark::kMicrosecond);

void BM_StartupLoad(benchmark::State& state) {
    char pattern[] = "/tmp/amv-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    engine::Log::setCapture(false);
    engine::Log::setPrintLevel(engine::LogLevel::Error);
    auto& files = engine::FileAccess::shared();
    files.setAssetRoots({kAssets.string()});
    files.setWritablePath(pattern);
    DataManager* dm = DataManager::getInstance();
    for (auto _ : state) {
        dm->parseJsonData();
        benchmark::DoNotOptimize(dm->localStringMap.size());
    }
    if (dm->unitParamMap.empty() || dm->localStringMap.empty()) state.SkipWithError("a table is empty");
    DataManager::destroyInstanceForTests();
    std::error_code ec;
    fs::remove_all(pattern, ec);
}
BENCHMARK(BM_StartupLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
