// Feeds arbitrary signatures and argument lists to the host call surface, as
// the bridge's generic helpers pass them on.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "host/CallSurface.h"

namespace {

// Serves every call with its kind's value, so the whole path is walked.
class AnsweringHost : public host::Host {
public:
    // Answers by the return kind the signature names, not by the call helper used, so the two can
    // disagree and that path is exercised too.
    std::optional<host::Value> serve(const host::Call& call) override {
        std::optional<host::Shape> shape = host::shapeOf(call.signature);
        if (!shape) return std::nullopt;
        switch (shape->returns) {
            case host::ReturnKind::Void: return host::Value{};
            case host::ReturnKind::Int: return host::Value{int32_t{1}};
            case host::ReturnKind::Float: return host::Value{1.0f};
            case host::ReturnKind::Bool: return host::Value{true};
        }
        return std::nullopt;
    }
};

// Input: return kind byte, method name and signature up to NULs, then
// arguments, each a kind byte and its value.
struct Reader {
    const uint8_t* p;
    size_t left;
    // At the end of the input b keeps its old value, so an empty input leaves the caller's kind at
    // 0.
    bool byte(uint8_t& b) {
        if (!left) return false;
        b = *p++;
        --left;
        return true;
    }
    // Ends at a NUL, which is consumed but not stored, or at the end of the input.
    std::string text() {
        std::string s;
        uint8_t b = 0;
        while (byte(b) && b != 0) s += static_cast<char>(b);
        return s;
    }
    template <class T>
    T number() {
        T v{};
        // A short input fills only the first bytes and the rest stay zero: an int32_t read from
        // the last two bytes 01 02 gives 513 on a little-endian host.
        size_t n = std::min(sizeof v, left);
        std::memcpy(&v, p, n);
        p += n;
        left -= n;
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::bootQuietly();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{data, size};
    uint8_t kind = 0;
    r.byte(kind);
    std::string method = r.text();
    std::string signature = r.text();
    std::vector<host::Arg> args;
    uint8_t argKind = 0;
    // The cap of 16 bounds the work for one input. A kind byte of 8 gives 8 % 6 = 2, an int32_t
    // argument.
    while (args.size() < 16 && r.byte(argKind)) {
        switch (argKind % 6) {
            case 0: args.emplace_back(r.text()); break;
            case 1: args.emplace_back(r.number<uint8_t>() != 0); break;
            case 2: args.emplace_back(r.number<int32_t>()); break;
            case 3: args.emplace_back(r.number<int64_t>()); break;
            case 4: args.emplace_back(r.number<float>()); break;
            default: {
                // The length byte is cut to what is left: 200 with 5 bytes remaining takes 5. The
                // reader moves on before std::move, which may empty the vector whose size it
                // needs.
                uint8_t n = r.number<uint8_t>();
                std::vector<uint8_t> bytes(r.p, r.p + std::min<size_t>(n, r.left));
                r.p += bytes.size();
                r.left -= bytes.size();
                args.emplace_back(std::move(bytes));
            }
        }
    }
    host::shapeOf(signature);
    AnsweringHost answering;
    // The top bit picks the class and the low two bits the call: 0x81 is an int call on the game
    // services class.
    const std::string classPath = kind & 0x80 ? host::gameServicesClassPath() : host::activityClassPath();
    // The same call runs first with no host installed, then with one that answers.
    for (host::Host* installed : {static_cast<host::Host*>(nullptr), static_cast<host::Host*>(&answering)}) {
        host::installHost(installed);
        switch (kind % 4) {
            case 0: host::callStaticVoidMethod(classPath, method, signature, args); break;
            case 1: host::callStaticIntMethod(classPath, method, signature, args); break;
            case 2: host::callStaticFloatMethod(classPath, method, signature, args); break;
            default: host::callStaticBoolMethod(classPath, method, signature, args); break;
        }
    }
    // The answering host is a local, so its pointer must be uninstalled before this function
    // returns.
    host::installHost(nullptr);
    engine::Log::clear();
    return 0;
}
