#pragma once

// The static-method surface the game's bridge calls: a method is named by its
// class path, method name and signature string, exactly as on a device.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host {

// One argument of an outbound call. Everything is held by value: the caller's
// strings and buffers are released right after the call, so a host that keeps
// an argument keeps its own copy.
class Arg {
public:
    enum class Kind { String, Bool, Int, Long, Float, Bytes };

    Arg(std::string text) : _value(std::move(text)) {}
    Arg(const char* text) : _value(std::string(text ? text : "")) {}
    Arg(bool flag) : _value(flag) {}
    Arg(int32_t number) : _value(number) {}
    Arg(int64_t number) : _value(number) {}
    Arg(float number) : _value(number) {}
    Arg(std::vector<uint8_t> bytes) : _value(std::move(bytes)) {}
    // A double has no signature letter here; say float or long explicitly.
    Arg(double) = delete;

    // Exactly `length` bytes from `data`, copied (null data gives an empty array).
    static Arg bytes(const uint8_t* data, size_t length);

    Kind kind() const { return static_cast<Kind>(_value.index()); }
    static const char* kindName(Kind kind);

    // Reading the wrong kind gives the kind's zero value.
    const std::string& asString() const;
    bool asBool() const;
    int32_t asInt() const;
    int64_t asLong() const;
    float asFloat() const;
    const std::vector<uint8_t>& asBytes() const;

    bool operator==(const Arg& other) const = default;

private:
    // Order matches Kind.
    std::variant<std::string, bool, int32_t, int64_t, float, std::vector<uint8_t>> _value;
};

enum class ClassRole { Activity, GameServices, Unknown };
const char* roleName(ClassRole role);

// The two class paths are one setting shared by the game's bridge and the host.
std::string activityClassPath();
std::string gameServicesClassPath();
void setActivityClassPath(const std::string& path);
void setGameServicesClassPath(const std::string& path);
// The role a class path plays under the current settings.
ClassRole roleOf(const std::string& classPath);
std::string classPathOf(ClassRole role);

enum class ReturnKind { Void, Int, Float, Bool };

// What a served call returns; monostate for void methods.
using Value = std::variant<std::monostate, int32_t, float, bool>;

// The return kind and argument kinds a signature stands for, when it is one of
// the shapes the bridge can build; nullopt for anything else.
struct Shape {
    ReturnKind returns;
    std::vector<Arg::Kind> args;
};
std::optional<Shape> shapeOf(const std::string& signature);

struct Call {
    ClassRole role = ClassRole::Unknown;
    std::string classPath;
    std::string method;
    std::string signature;
    std::vector<Arg> args;
};

enum class MissReason {
    NoMethod,          // the host has no method with this exact triple
    RefusedShape,      // not a signature the bridge can build, or the wrong return kind
    ArgumentMismatch,  // the arguments do not fit the signature
};
const char* missReasonName(MissReason reason);

// A host serves calls by the exact (class path, method, signature) triple.
class Host {
public:
    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    // Uninstalls itself when it is still the current host.
    virtual ~Host();

    // nullopt when this host has no method with the call's exact triple.
    virtual std::optional<Value> serve(const Call& call) = 0;
    // Told about every call that was not served (refused or missed).
    virtual void noteMiss(const Call& call, MissReason reason);
};

// Not owned; null uninstalls. Calls are made on the main loop only.
void installHost(Host* host);
Host* currentHost();

// Outbound calls. A miss skips the call and gives 0, 0.0f or false.
void callStaticVoidMethod(const std::string& classPath, const std::string& method,
                          const std::string& signature, const std::vector<Arg>& args = {});
int32_t callStaticIntMethod(const std::string& classPath, const std::string& method,
                            const std::string& signature, const std::vector<Arg>& args = {});
float callStaticFloatMethod(const std::string& classPath, const std::string& method,
                            const std::string& signature, const std::vector<Arg>& args = {});
bool callStaticBoolMethod(const std::string& classPath, const std::string& method,
                          const std::string& signature, const std::vector<Arg>& args = {});

}  // namespace host
