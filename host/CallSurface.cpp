/*
 * Carries the game's outbound static-method calls to whichever host is installed. Each typed entry
 * point funnels into one dispatcher, which checks the signature against a fixed table, then the
 * arguments against that signature, and only then asks the host to serve the call. Whatever goes
 * wrong on the way, the caller gets a value of the kind it asked for. The shared state is the
 * current host pointer and the two class path settings, which have a mutex of their own; a host
 * has to be installed before calls have any effect.
 */
#include "host/CallSurface.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/base/Log.h"

namespace host {
namespace {

// Guards both path strings below. Readers get copies, so no reference to a path outlives the lock.
std::mutex gPathMutex;
std::string gActivityPath = "com/qvx/ambervault2/AppActivity";
std::string gGameServicesPath = "com/qvx/ambervault2/NativeUtils";

// Not owned. The atomic covers the pointer alone, not the lifetime of the host behind it: a host
// must not be destroyed while a call is still inside its serve().
std::atomic<Host*> gHost{nullptr};

const char* returnName(ReturnKind kind) {
    switch (kind) {
        case ReturnKind::Void: return "void";
        case ReturnKind::Int: return "int";
        case ReturnKind::Float: return "float";
        case ReturnKind::Bool: return "bool";
    }
    return "?";
}

// Every signature the bridge builds: the generic helpers' shapes plus the two
// special ones of the activity class.
struct ShapeRow {
    const char* signature;
    ReturnKind returns;
    std::vector<Arg::Kind> args;
};

// Signatures are compared as whole text and not parsed, so the kinds in a row must be kept in step
// with its letters by hand: "(Ljava/lang/String;J)V" is a string and a long returning void, and
// "[B" is the one Bytes argument. A new call shape needs a row here before any host can see it.
const std::vector<ShapeRow>& shapeTable() {
    using K = Arg::Kind;
    static const std::vector<ShapeRow> rows = {
        {"(Ljava/lang/String;)V", ReturnKind::Void, {K::String}},
        {"(Ljava/lang/String;Z)V", ReturnKind::Void, {K::String, K::Bool}},
        {"(Ljava/lang/String;J)V", ReturnKind::Void, {K::String, K::Long}},
        {"(Ljava/lang/String;I)V", ReturnKind::Void, {K::String, K::Int}},
        {"()V", ReturnKind::Void, {}},
        {"(I)V", ReturnKind::Void, {K::Int}},
        {"(F)V", ReturnKind::Void, {K::Float}},
        {"(Ljava/lang/String;)I", ReturnKind::Int, {K::String}},
        {"(Ljava/lang/String;Z)I", ReturnKind::Int, {K::String, K::Bool}},
        {"()F", ReturnKind::Float, {}},
        {"()Z", ReturnKind::Bool, {}},
        {"(I)Z", ReturnKind::Bool, {K::Int}},
        {"([BI)V", ReturnKind::Void, {K::Bytes, K::Int}},
        {"(Ljava/lang/String;Ljava/lang/String;)V", ReturnKind::Void, {K::String, K::String}},
    };
    return rows;
}

// Lists the kinds only, such as "string,int", so argument values do not reach the log.
std::string describeArgs(const std::vector<Arg>& args) {
    std::string out;
    for (const Arg& arg : args) {
        if (!out.empty()) out += ",";
        out += Arg::kindName(arg.kind());
    }
    return out;
}

// The alternative must match the kind exactly, because the typed entry points read it with
// std::get, which throws on a mismatch. Void gives monostate.
Value defaultValue(ReturnKind kind) {
    switch (kind) {
        case ReturnKind::Int: return int32_t{0};
        case ReturnKind::Float: return 0.0f;
        case ReturnKind::Bool: return false;
        case ReturnKind::Void: break;
    }
    return std::monostate{};
}

// Checks the held alternative without converting: an int32_t 1 does not fit Bool.
bool valueFits(const Value& value, ReturnKind kind) {
    switch (kind) {
        case ReturnKind::Void: return std::holds_alternative<std::monostate>(value);
        case ReturnKind::Int: return std::holds_alternative<int32_t>(value);
        case ReturnKind::Float: return std::holds_alternative<float>(value);
        case ReturnKind::Bool: return std::holds_alternative<bool>(value);
    }
    return false;
}

// Checks run from the signature to the arguments to the host, so a malformed call is logged as an
// error even with no host installed. The result always holds the alternative that belongs to
// `kind`, either the host's answer or the default.
Value dispatch(ReturnKind kind, const std::string& classPath, const std::string& method,
               const std::string& signature, const std::vector<Arg>& args) {
    // Holds its own copies and lives until this function returns; a host that answers later has to
    // copy what it needs out of it.
    Call call{roleOf(classPath), classPath, method, signature, args};
    // Read once, so the host that serves the call is also the one told about a miss.
    Host* target = currentHost();
    auto refuse = [&](MissReason reason) {
        if (target) target->noteMiss(call, reason);
        return defaultValue(kind);
    };

    std::optional<Shape> shape = shapeOf(signature);
    // A known signature is still refused when it is used through the wrong entry point: "()V"
    // through callStaticIntMethod has a Void row, not an Int one.
    if (!shape || shape->returns != kind) {
        engine::logError("host: refused %s %s.%s \"%s\": not a %s call shape", returnName(kind),
                         classPath.c_str(), method.c_str(), signature.c_str(), returnName(kind));
        return refuse(MissReason::RefusedShape);
    }
    // The sizes are compared first because std::equal is given no end for `args` and would read
    // past a shorter list.
    if (shape->args.size() != args.size() ||
        !std::equal(shape->args.begin(), shape->args.end(), args.begin(),
                    [](Arg::Kind want, const Arg& got) { return got.kind() == want; })) {
        engine::logError("host: refused %s.%s \"%s\": arguments (%s) do not fit", classPath.c_str(),
                         method.c_str(), signature.c_str(), describeArgs(args).c_str());
        return refuse(MissReason::ArgumentMismatch);
    }
    if (!target) {
        engine::log("host: no host for %s.%s \"%s\", call skipped", classPath.c_str(), method.c_str(),
                    signature.c_str());
        return defaultValue(kind);
    }
    // An empty optional means the host has no such method; a void method that was served gives an
    // optional holding monostate.
    std::optional<Value> result = target->serve(call);
    if (!result) {
        engine::log("host: %s.%s \"%s\" not found, call skipped", classPath.c_str(), method.c_str(),
                    signature.c_str());
        target->noteMiss(call, MissReason::NoMethod);
        return defaultValue(kind);
    }
    // The host did serve this call, so it is not reported as a miss. The default replaces the
    // answer to keep std::get in the entry points from throwing.
    if (!valueFits(*result, kind)) {
        engine::logError("host: %s.%s \"%s\" answered the wrong kind of value", classPath.c_str(),
                         method.c_str(), signature.c_str());
        return defaultValue(kind);
    }
    return *result;
}

}  // namespace

// With null data the length is ignored. Otherwise all `length` bytes must be readable, since they
// are copied here.
Arg Arg::bytes(const uint8_t* data, size_t length) {
    if (!data) return Arg(std::vector<uint8_t>{});
    return Arg(std::vector<uint8_t>(data, data + length));
}

const char* Arg::kindName(Kind kind) {
    switch (kind) {
        case Kind::String: return "string";
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::Long: return "long";
        case Kind::Float: return "float";
        case Kind::Bytes: return "bytes";
    }
    return "?";
}

// The reference points into this Arg, or to a static empty string when the kind is wrong, so it is
// valid for as long as the Arg is.
const std::string& Arg::asString() const {
    static const std::string empty;
    const auto* v = std::get_if<std::string>(&_value);
    return v ? *v : empty;
}

bool Arg::asBool() const {
    const auto* v = std::get_if<bool>(&_value);
    return v ? *v : false;
}

// Kinds are not converted into each other: an Arg built from int64_t 5 gives 0 here, not 5.
int32_t Arg::asInt() const {
    const auto* v = std::get_if<int32_t>(&_value);
    return v ? *v : 0;
}

int64_t Arg::asLong() const {
    const auto* v = std::get_if<int64_t>(&_value);
    return v ? *v : 0;
}

float Arg::asFloat() const {
    const auto* v = std::get_if<float>(&_value);
    return v ? *v : 0.0f;
}

const std::vector<uint8_t>& Arg::asBytes() const {
    static const std::vector<uint8_t> empty;
    const auto* v = std::get_if<std::vector<uint8_t>>(&_value);
    return v ? *v : empty;
}

const char* roleName(ClassRole role) {
    switch (role) {
        case ClassRole::Activity: return "activity";
        case ClassRole::GameServices: return "games-service";
        case ClassRole::Unknown: return "unknown";
    }
    return "?";
}

std::string activityClassPath() {
    std::lock_guard<std::mutex> lock(gPathMutex);
    return gActivityPath;
}

std::string gameServicesClassPath() {
    std::lock_guard<std::mutex> lock(gPathMutex);
    return gGameServicesPath;
}

void setActivityClassPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(gPathMutex);
    gActivityPath = path;
}

void setGameServicesClassPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(gPathMutex);
    gGameServicesPath = path;
}

// Compares under the lock directly instead of through the getters, which would lock the same
// non-recursive mutex again. If both settings hold the same path, Activity wins.
ClassRole roleOf(const std::string& classPath) {
    std::lock_guard<std::mutex> lock(gPathMutex);
    if (classPath == gActivityPath) return ClassRole::Activity;
    if (classPath == gGameServicesPath) return ClassRole::GameServices;
    return ClassRole::Unknown;
}

// Takes no lock itself because the getters do. Unknown gives an empty path.
std::string classPathOf(ClassRole role) {
    switch (role) {
        case ClassRole::Activity: return activityClassPath();
        case ClassRole::GameServices: return gameServicesClassPath();
        case ClassRole::Unknown: break;
    }
    return {};
}

// Needs an exact match of the whole string. The kinds are copied out of the row, so the caller may
// keep or change them.
std::optional<Shape> shapeOf(const std::string& signature) {
    for (const ShapeRow& row : shapeTable())
        if (signature == row.signature) return Shape{row.returns, row.args};
    return std::nullopt;
}

const char* missReasonName(MissReason reason) {
    switch (reason) {
        case MissReason::NoMethod: return "no method";
        case MissReason::RefusedShape: return "refused shape";
        case MissReason::ArgumentMismatch: return "argument mismatch";
    }
    return "?";
}

Host::~Host() {
    Host* self = this;
    // Clears the pointer only if it still names this host, so destroying an old host after a new
    // one was installed leaves the new one in place. On failure the exchange writes the current
    // host into `self`, which is why a local is used.
    gHost.compare_exchange_strong(self, nullptr);
}

void Host::noteMiss(const Call&, MissReason) {}

// The previous host is neither told nor destroyed; it just stops receiving calls.
void installHost(Host* host) { gHost.store(host); }

Host* currentHost() { return gHost.load(); }

void callStaticVoidMethod(const std::string& classPath, const std::string& method,
                          const std::string& signature, const std::vector<Arg>& args) {
    dispatch(ReturnKind::Void, classPath, method, signature, args);
}

int32_t callStaticIntMethod(const std::string& classPath, const std::string& method,
                            const std::string& signature, const std::vector<Arg>& args) {
    // Cannot throw for a wrong alternative, because dispatch only returns values that fit the kind
    // passed to it.
    return std::get<int32_t>(dispatch(ReturnKind::Int, classPath, method, signature, args));
}

float callStaticFloatMethod(const std::string& classPath, const std::string& method,
                            const std::string& signature, const std::vector<Arg>& args) {
    return std::get<float>(dispatch(ReturnKind::Float, classPath, method, signature, args));
}

// A false may be the host's answer or the default after a miss; the caller cannot tell them apart
// from the result.
bool callStaticBoolMethod(const std::string& classPath, const std::string& method,
                          const std::string& signature, const std::vector<Arg>& args) {
    return std::get<bool>(dispatch(ReturnKind::Bool, classPath, method, signature, args));
}

}  // namespace host
