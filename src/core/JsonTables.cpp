#include "core/JsonTables.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"

namespace JsonTables {
namespace {

using Json = rapidjson::Value;

// Reads the members of one row object; every fault is one warning and a zero value.
class RowReader {
public:
    RowReader(const std::string& file, const std::string& row, const Json& object)
        : _file(file), _row(row), _object(object) {}

    int integer(const char* member) const {
        const Json* v = find(member, "is missing, reads as 0");
        if (!v) return 0;
        if (!v->IsInt()) {
            complain(member, "is not an integer, reads as 0");
            return 0;
        }
        return v->GetInt();
    }

    std::string text(const char* member) const {
        const Json* v = find(member, "is missing, reads as \"\"");
        if (!v) return {};
        if (!v->IsString()) {
            complain(member, "is not a text, reads as \"\"");
            return {};
        }
        return std::string(v->GetString(), v->GetStringLength());
    }

    // Null (with a warning) when the member is missing or not an array.
    const Json* array(const char* member) const {
        const Json* v = find(member, "is missing, reads as empty");
        if (!v) return nullptr;
        if (!v->IsArray()) {
            complain(member, "is not an array, reads as empty");
            return nullptr;
        }
        return v;
    }

    const std::string& file() const { return _file; }
    const std::string& row() const { return _row; }

private:
    const Json* find(const char* member, const char* whenMissing) const {
        auto it = _object.FindMember(member);
        if (it == _object.MemberEnd()) {
            complain(member, whenMissing);
            return nullptr;
        }
        return &it->value;
    }

    void complain(const char* member, const char* what) const {
        engine::logWarning("%s %s: member \"%s\" %s", _file.c_str(), _row.c_str(), member, what);
    }

    const std::string& _file;
    std::string _row;
    const Json& _object;
};

std::string rowName(int position) { return "row " + std::to_string(position); }

std::string numbered(const char* stem, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%02d", stem, n);
    return buf;
}

// One attempt: parses the file and hands every object element to `take`.
// Returns the number of rows taken.
int readOnce(const std::string& path, const std::function<void(const RowReader&)>& take) {
    std::string text = engine::FileAccess::shared().readText(path);
    if (text.empty()) {
        engine::logWarning("data table %s: no text could be read", path.c_str());
        return 0;
    }
    // Editors on some systems save a byte-order mark; it is not JSON.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    rapidjson::Document doc;
    doc.Parse(text.data() + start, text.size() - start);
    if (doc.HasParseError()) {
        engine::logWarning("data table %s: not valid JSON at offset %zu (%s)", path.c_str(),
                           doc.GetErrorOffset() + start, rapidjson::GetParseError_En(doc.GetParseError()));
        return 0;
    }
    if (!doc.IsArray()) {
        engine::logWarning("data table %s: the root is not an array", path.c_str());
        return 0;
    }
    int rows = 0;
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        const Json& element = doc[i];
        if (!element.IsObject()) {
            engine::logWarning("data table %s %s: not an object, skipped", path.c_str(), rowName(int(i)).c_str());
            continue;
        }
        take(RowReader(path, rowName(int(i)), element));
        ++rows;
    }
    return rows;
}

// Reads until a row comes, at most kReadAttempts times. `clear` empties what a
// failed attempt may have left.
int readTable(const std::string& path, const std::function<void(const RowReader&)>& take,
              const std::function<void()>& clear) {
    for (int attempt = 1; attempt <= kReadAttempts; ++attempt) {
        int rows = readOnce(path, take);
        if (rows > 0) return rows;
        clear();
        if (attempt < kReadAttempts)
            engine::logWarning("data table %s read no row (attempt %d of %d); reading it again", path.c_str(),
                               attempt, kReadAttempts);
    }
    engine::logError("data table %s read no row after %d attempts; going on with an empty table",
                     path.c_str(), kReadAttempts);
    return 0;
}

std::optional<PosInfo> readPos(const RowReader& owner, const Json& element, int n) {
    if (!element.IsObject()) {
        engine::logWarning("%s %s: formDataList element %d is not an object, skipped", owner.file().c_str(),
                           owner.row().c_str(), n);
        return std::nullopt;
    }
    PosInfo p;
    RowReader r(owner.file(), owner.row() + " formDataList " + std::to_string(n), element);
    p.x = r.integer("x");
    p.y = r.integer("y");
    p.classID = r.integer("classID");
    return p;
}

}  // namespace

int readUnitParams(const std::string& path, std::map<int, UnitParam>& out) {
    return readTable(
        path,
        [&](const RowReader& r) {
            UnitParam p;
            p.classid = r.integer("classid");
            p.hp = r.integer("hp");
            p.att = r.integer("att");
            p.matt = r.integer("matt");
            p.range = r.integer("range");
            p.def = r.integer("def");
            p.mdef = r.integer("mdef");
            p.move = r.integer("move");
            p.speed = r.integer("speed");
            p.critical = r.integer("critical");
            p.ratio = r.integer("ratio");
            p.cost = r.integer("cost");
            p.name = r.text("name");
            out[p.classid] = p;
        },
        [&] { out.clear(); });
}

int readHeroDialogs(const std::string& path, std::map<int, HeroDialog>& out) {
    return readTable(
        path,
        [&](const RowReader& r) {
            HeroDialog d;
            d.index = r.integer("index");
            d.activeSkillIndex = r.integer("activeSkillIndex");
            d.castleSkillIndex = r.integer("castleSkillIndex");
            d.name = r.text("name");
            d.biography = r.text("biography");
            for (size_t i = 0; i < d.greetings.size(); ++i) d.greetings[i] = r.text(numbered("greetings", int(i) + 1).c_str());
            for (size_t i = 0; i < d.gossip.size(); ++i) d.gossip[i] = r.text(numbered("gossip", int(i) + 1).c_str());
            for (size_t i = 0; i < d.dialog.size(); ++i) d.dialog[i] = r.text(numbered("dialog", int(i) + 1).c_str());
            d.readyToTest = r.text("readyToTest");
            d.ThanksToBeer = r.text("ThanksToBeer");
            d.NoThanks = r.text("NoThanks");
            d.accept = r.text("accept");
            d.refusal = r.text("refusal");
            d.giveToMacro = r.text("giveToMacro");
            out[d.index] = d;
        },
        [&] { out.clear(); });
}

int readHeroQuestions(const std::string& path, std::map<int, HeroQuestion>& out) {
    return readTable(
        path,
        [&](const RowReader& r) {
            HeroQuestion q;
            q.index = r.integer("index");
            q.correctAnswer = r.integer("correctAnswer");
            q.question = r.text("question");
            for (size_t i = 0; i < q.answers.size(); ++i) q.answers[i] = r.text(numbered("answer", int(i) + 1).c_str());
            out[q.index] = q;
        },
        [&] { out.clear(); });
}

int readLocalStrings(const std::string& path, std::map<int, LocalString>& out) {
    return readTable(
        path,
        [&](const RowReader& r) {
            LocalString s;
            s.index = r.integer("index");
            s.texts[0] = r.text("en");
            s.texts[1] = r.text("kr");
            s.texts[2] = r.text("jp");
            out[s.index] = s;
        },
        [&] { out.clear(); });
}

int readStageInfos(const std::string& path, std::vector<StageInfo>& out) {
    size_t first = out.size();
    int rows = readTable(
        path,
        [&](const RowReader& r) {
            StageInfo s;
            s.index = r.integer("index");
            s.genLevel = r.integer("genLevel");
            if (const Json* list = r.array("formDataList")) {
                for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
                    if (auto p = readPos(r, (*list)[i], int(i))) s.formDataList.push_back(*p);
                }
            }
            out.push_back(std::move(s));
        },
        [&] { out.resize(first); });
    std::stable_sort(out.begin(), out.end(),
                     [](const StageInfo& a, const StageInfo& b) { return a.index < b.index; });
    return rows;
}

}  // namespace JsonTables
