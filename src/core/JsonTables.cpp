/*
 * Loads JSON tables into records through one pipeline. Each public reader gives readTable one
 * lambda that fills a record from a RowReader and another that undoes a failed attempt. readTable
 * repeats readOnce, which parses the text and walks the root array. Map tables end in store, keyed
 * by id, while the stage table appends to a vector and is sorted afterwards. Within a row object
 * only an unusable key loses the row; other faults become fallback values with a warning.
 */
#include "core/JsonTables.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include <rapidjson/document.h>

#include "core/DataLimits.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/platform/FileAccess.h"

namespace JsonTables {
namespace {

using Json = rapidjson::Value;
using DataLimits::Range;

// Reads the members of one row object; every fault is one warning naming the
// file, the row (array position) and the member, and a safe value.
class RowReader {
public:
    // Keeps references to the path and the JSON object, so a reader must not outlive either. It is
    // meant for use during the take call, not for storing.
    RowReader(const std::string& file, int row, const Json& object) : _file(file), _row(row), _object(object) {}

    // The row's key: an integer or nothing (the caller skips the row).
    std::optional<int> id(const char* member) const {
        // The key has no fallback value: an invented 0 could replace a real row in store.
        auto it = _object.FindMember(member);
        if (it == _object.MemberEnd()) {
            complain(member, "is missing; row skipped");
            return std::nullopt;
        }
        // IsInt accepts 32-bit integers only, so 3000000000 and 7.0 both lose the row.
        if (!it->value.IsInt()) {
            complain(member, "is not a usable integer id; row skipped");
            return std::nullopt;
        }
        return it->value.GetInt();
    }

    // A member the rules do not compute with: any 32-bit integer.
    int integer(const char* member) const {
        const Json* v = find(member, "is missing, reads as 0");
        // find has already warned, so returning quietly keeps it at one warning per fault.
        if (!v) return 0;
        if (!v->IsInt()) {
            complain(member, "is not an integer, reads as 0");
            return 0;
        }
        return v->GetInt();
    }

    // A member the rules compute with: clamped into its range.
    int integer(const char* member, Range range) const {
        const Json* v = find(member, "is missing, reads as 0");
        // The fallback is clamped too: with a range of 1..4 a missing member gives 1.
        if (!v) return std::clamp(0, range.lo, range.hi);
        long long value = 0;
        // Read as 64-bit first, so a number too large for int is clamped to the near end of the
        // range instead of being treated as a wrong type.
        if (v->IsInt64()) {
            value = v->GetInt64();
        } else if (v->IsUint64()) {
            // Reached only by values above the signed 64-bit maximum. Widening before the addition
            // keeps hi + 1 from overflowing even if hi is the largest int, and the result then
            // clamps to hi.
            value = static_cast<long long>(range.hi) + 1;  // above any range
        } else {
            complain(member, "is not an integer, reads as 0");
            return std::clamp(0, range.lo, range.hi);
        }
        if (value >= range.lo && value <= range.hi) return static_cast<int>(value);
        // The value is known to be outside here, so one comparison picks the end: with 0..100, -5
        // gives 0 and 250 gives 100.
        int clamped = value < range.lo ? range.lo : range.hi;
        char what[160];
        // Prints the number from the JSON value, because value no longer holds the original for
        // unsigned input. The temporary strings live until the call ends, so their c_str pointers
        // stay valid.
        std::snprintf(what, sizeof what, "is %s, outside %d..%d; clamped to %d",
                      v->IsInt64() ? std::to_string(v->GetInt64()).c_str() : std::to_string(v->GetUint64()).c_str(),
                      range.lo, range.hi, clamped);
        complain(member, what);
        return clamped;
    }

    std::string text(const char* member) const {
        const Json* v = find(member, "is missing, reads as \"\"");
        if (!v) return {};
        if (!v->IsString()) {
            complain(member, "is not a text, reads as \"\"");
            return {};
        }
        // The explicit length keeps texts that contain a zero character whole.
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

    // A reader for an object nested in this row ("row 3 formDataList 1").
    RowReader part(const char* list, int n, const Json& object) const {
        // Starts from the same file and row, so warnings about the nested object still lead back
        // to its row. The list name is kept as a bare pointer and must outlive the reader; a
        // literal does.
        RowReader r(_file, _row, object);
        r._part = list;
        r._partIndex = n;
        return r;
    }

    std::string where() const {
        std::string w = "row " + std::to_string(_row);
        if (_part) w += std::string(" ") + _part + " " + std::to_string(_partIndex);
        return w;
    }
    const std::string& file() const { return _file; }
    int row() const { return _row; }

private:
    // Warns by itself when the member is absent, so callers only have to return their fallback.
    // The pointer refers into the document and is valid as long as that is.
    const Json* find(const char* member, const char* whenMissing) const {
        auto it = _object.FindMember(member);
        if (it == _object.MemberEnd()) {
            complain(member, whenMissing);
            return nullptr;
        }
        return &it->value;
    }

    void complain(const char* member, const char* what) const {
        engine::logWarning("%s %s: member \"%s\" %s", _file.c_str(), where().c_str(), member, what);
    }

    const std::string& _file;
    int _row;
    const Json& _object;
    // Null for a whole row; where() then leaves out the nested part.
    const char* _part = nullptr;
    int _partIndex = 0;
};

// Member names with two-digit numbers ("greetings01"), made once.
template <size_t N>
std::array<std::string, N> numbered(const char* stem) {
    std::array<std::string, N> names;
    for (size_t i = 0; i < N; ++i) {
        char buf[64];
        // Numbers start at 1 while the array starts at 0, so names[0] ends in 01.
        std::snprintf(buf, sizeof buf, "%s%02d", stem, int(i) + 1);
        names[i] = buf;
    }
    return names;
}

// One attempt: parses the file and hands every object element to `take`,
// which returns whether it kept the row. Returns the number of rows kept.
template <class Take>
int readOnce(const std::string& path, Take&& take) {
    // Declared before doc and so destroyed after it, which matters if parsing in place leaves
    // strings pointing into this buffer.
    std::string text = engine::FileAccess::shared().readText(path);
    if (text.empty()) {
        engine::logWarning("data table %s: no text could be read", path.c_str());
        return 0;
    }
    rapidjson::Document doc;
    // An empty problem text means that parsing succeeded.
    if (std::string problem = engine::JsonText::parseInPlace(text, doc); !problem.empty()) {
        engine::logWarning("data table %s: %s", path.c_str(), problem.c_str());
        return 0;
    }
    if (!doc.IsArray()) {
        engine::logWarning("data table %s: the root is not an array", path.c_str());
        return 0;
    }
    int rows = 0;
    // i also counts skipped elements, so the row number in a warning is the true array position.
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        const Json& element = doc[i];
        if (!element.IsObject()) {
            engine::logWarning("data table %s row %d: not an object, skipped", path.c_str(), int(i));
            continue;
        }
        // A row that replaces an earlier one counts as well, so the total can exceed the number of
        // map entries.
        if (take(RowReader(path, int(i), element))) ++rows;
    }
    return rows;
}

// Reads until a row comes, at most kReadAttempts times. `clear` empties what a
// failed attempt may have left.
template <class Take, class Clear>
int readTable(const std::string& path, Take&& take, Clear&& clear) {
    for (int attempt = 1; attempt <= kReadAttempts; ++attempt) {
        // take is passed as an lvalue, not forwarded, since the next attempt needs it again.
        int rows = readOnce(path, take);
        if (rows > 0) return rows;
        // Runs after the last failed attempt too, so the error below is followed by a cleared
        // result.
        clear();
        if (attempt < kReadAttempts)
            engine::logWarning("data table %s read no row (attempt %d of %d); reading it again", path.c_str(),
                               attempt, kReadAttempts);
    }
    engine::logError("data table %s read no row after %d attempts; going on with an empty table",
                     path.c_str(), kReadAttempts);
    return 0;
}

// A later row with the same key replaces the earlier one, with a warning.
template <class Row>
void store(std::map<int, Row>& out, int id, Row&& row, const RowReader& r) {
    // The key is a separate argument because row is moved from here. Callers must pass an rvalue;
    // an lvalue makes the deduction of Row conflict with the map's type.
    auto [at, fresh] = out.insert_or_assign(id, std::move(row));
    (void)at;
    if (!fresh)
        engine::logWarning("data table %s row %d: duplicate id %d; this later row replaces the earlier one",
                           r.file().c_str(), r.row(), id);
}

std::optional<PosInfo> readPos(const RowReader& owner, const Json& element, int n) {
    // Must come before a reader is made, since member lookup is valid only on objects.
    if (!element.IsObject()) {
        engine::logWarning("%s %s: formDataList element %d is not an object, skipped", owner.file().c_str(),
                           owner.where().c_str(), n);
        return std::nullopt;
    }
    RowReader r = owner.part("formDataList", n, element);
    PosInfo p;
    // A faulty coordinate or class doesn't drop the position; it gets the clamped fallback.
    p.x = r.integer("x", DataLimits::kFormationTile);
    p.y = r.integer("y", DataLimits::kFormationTile);
    p.classID = r.integer("classID", DataLimits::kFormationClass);
    return p;
}

}  // namespace

// Entries already in out are merged by key on success, but an attempt without rows clears them
// too.
int readUnitParams(const std::string& path, std::map<int, UnitParam>& out) {
    return readTable(
        path,
        [&](const RowReader& r) {
            std::optional<int> id = r.id("classid");
            if (!id) return false;
            UnitParam p;
            p.classid = *id;
            p.hp = r.integer("hp", DataLimits::kHp);
            p.att = r.integer("att", DataLimits::kAttack);
            p.matt = r.integer("matt", DataLimits::kAttack);
            p.range = r.integer("range", DataLimits::kRange);
            p.def = r.integer("def", DataLimits::kDefence);
            p.mdef = r.integer("mdef", DataLimits::kDefence);
            p.move = r.integer("move");  // not used by any rule
            p.speed = r.integer("speed", DataLimits::kSpeed);
            p.critical = r.integer("critical", DataLimits::kCritical);
            p.ratio = r.integer("ratio", DataLimits::kRatio);
            p.cost = r.integer("cost", DataLimits::kCost);
            p.name = r.text("name");
            store(out, *id, std::move(p), r);
            return true;
        },
        [&] { out.clear(); });
}

int readHeroDialogs(const std::string& path, std::map<int, HeroDialog>& out) {
    // Built on the first call and then reused. Each count must cover the matching array in
    // HeroDialog, because the loops below run to that array's size.
    static const auto greetings = numbered<3>("greetings");
    static const auto gossip = numbered<5>("gossip");
    static const auto dialog = numbered<5>("dialog");
    return readTable(
        path,
        [&](const RowReader& r) {
            std::optional<int> id = r.id("index");
            if (!id) return false;
            HeroDialog d;
            d.index = *id;
            // Both read, used by no rule.
            d.activeSkillIndex = r.integer("activeSkillIndex");
            d.castleSkillIndex = r.integer("castleSkillIndex");
            d.name = r.text("name");
            d.biography = r.text("biography");
            for (size_t i = 0; i < d.greetings.size(); ++i) d.greetings[i] = r.text(greetings[i].c_str());
            for (size_t i = 0; i < d.gossip.size(); ++i) d.gossip[i] = r.text(gossip[i].c_str());
            for (size_t i = 0; i < d.dialog.size(); ++i) d.dialog[i] = r.text(dialog[i].c_str());
            d.readyToTest = r.text("readyToTest");
            d.ThanksToBeer = r.text("ThanksToBeer");
            d.NoThanks = r.text("NoThanks");
            d.accept = r.text("accept");
            d.refusal = r.text("refusal");
            d.giveToMacro = r.text("giveToMacro");
            store(out, *id, std::move(d), r);
            return true;
        },
        [&] { out.clear(); });
}

int readHeroQuestions(const std::string& path, std::map<int, HeroQuestion>& out) {
    static const auto answers = numbered<4>("answer");
    return readTable(
        path,
        [&](const RowReader& r) {
            std::optional<int> id = r.id("index");
            if (!id) return false;
            HeroQuestion q;
            q.index = *id;
            q.correctAnswer = r.integer("correctAnswer", DataLimits::kCorrectAnswer);
            q.question = r.text("question");
            for (size_t i = 0; i < q.answers.size(); ++i) q.answers[i] = r.text(answers[i].c_str());
            store(out, *id, std::move(q), r);
            return true;
        },
        [&] { out.clear(); });
}

int readLocalStrings(const std::string& path, std::map<int, LocalString>& out) {
    return readTable(
        path,
        [&](const RowReader& r) {
            std::optional<int> id = r.id("index");
            if (!id) return false;
            LocalString s;
            s.index = *id;
            // The positions fix the language order as 0 en, 1 kr, 2 jp; code that picks a text by
            // index must agree.
            s.texts[0] = r.text("en");
            s.texts[1] = r.text("kr");
            s.texts[2] = r.text("jp");
            store(out, *id, std::move(s), r);
            return true;
        },
        [&] { out.clear(); });
}

int readStageInfos(const std::string& path, std::vector<StageInfo>& out) {
    // Remembers the rows already present, so a failed attempt cuts back to them instead of
    // emptying the vector.
    size_t first = out.size();
    int rows = readTable(
        path,
        [&](const RowReader& r) {
            std::optional<int> id = r.id("index");
            if (!id) return false;
            StageInfo s;
            s.index = *id;
            s.genLevel = r.integer("genLevel", DataLimits::kGenLevel);
            // A missing or mistyped list leaves the stage with no positions, but the row is still
            // kept.
            if (const Json* list = r.array("formDataList")) {
                s.formDataList.reserve(list->Size());
                for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
                    // Skipped elements close up, so a position's index can be lower than its place
                    // in the file.
                    if (auto p = readPos(r, (*list)[i], int(i))) s.formDataList.push_back(*p);
                }
            }
            out.push_back(std::move(s));
            return true;
        },
        [&] { out.resize(first); });
    // Sorts the whole vector, earlier contents included. This also puts equal indexes side by
    // side, which the duplicate check relies on.
    std::stable_sort(out.begin(), out.end(),
                     [](const StageInfo& a, const StageInfo& b) { return a.index < b.index; });
    // Every row is kept (file order among equals); the data should not need that.
    for (size_t i = 1; i < out.size(); ++i) {
        // Warns once per group: for 4, 4, 4 it fires at i = 1 and stays silent at i = 2. The i ==
        // 1 test guards the read of out[i - 2].
        if (out[i].index == out[i - 1].index && (i == 1 || out[i - 2].index != out[i].index))
            engine::logWarning("data table %s: duplicate id %d; all its rows are kept, in file order", path.c_str(),
                               out[i].index);
    }
    return rows;
}

}  // namespace JsonTables
