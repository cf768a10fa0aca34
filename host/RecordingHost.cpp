/*
 * Keeps calls, misses, answer plans, scripted results and cloud copies in memory and plugs them
 * into the faithful host through its virtual hooks. A served call is first matched against the
 * scripts and otherwise goes to the base class. The containers have no lock, so calls and the
 * test's reads must not overlap on different threads.
 */
#include "host/RecordingHost.h"

#include <thread>

namespace host {

RecordingHost::RecordingHost() : FaithfulHost("RecordingHost", "test-") {}

std::vector<RecordedCall> RecordingHost::callsTo(const std::string& method) const {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : _calls)
        if (c.call.method == method) out.push_back(c);
    return out;
}

size_t RecordingHost::countOf(const std::string& method) const {
    size_t n = 0;
    for (const RecordedCall& c : _calls)
        if (c.call.method == method) ++n;
    return n;
}

void RecordingHost::clearRecords() {
    _calls.clear();
    _misses.clear();
}

void RecordingHost::setAnswerMode(const std::string& method, AnswerMode mode, int frames) {
    // Keyed by name alone, so one plan covers all signatures of that name; a later call replaces
    // it.
    _plans[method] = Plan{mode, frames};
}

AnswerMode RecordingHost::answerMode(const std::string& method) const {
    return planFor(method).mode;
}

void RecordingHost::scriptResult(ClassRole role, const std::string& method, const std::string& signature,
                                 Value result) {
    _scripted[{role, method, signature}] = result;
}

void RecordingHost::deliverFromAnotherThread(const std::function<void()>& deliverCalls) {
    std::thread worker(deliverCalls);
    worker.join();
}

std::optional<Value> RecordingHost::serve(const Call& call) {
    // Missing mode outranks a script, so a method marked as gone also loses its scripted result.
    if (planFor(call.method).mode != AnswerMode::Missing) {
        for (ClassRole role : {ClassRole::Activity, ClassRole::GameServices}) {
            auto it = _scripted.find({role, call.method, call.signature});
            // A call carries a class path, not a role, so the path is compared too; a script for
            // one class never answers a method of the same name and signature on the other.
            if (it != _scripted.end() && classPathOf(role) == call.classPath) {
                // This path returns without reaching the base class, so the call must be recorded
                // here or it would be absent from calls().
                onServed(call);
                return it->second;
            }
        }
    }
    return FaithfulHost::serve(call);
}

void RecordingHost::noteMiss(const Call& call, MissReason reason) {
    _misses.push_back(RecordedMiss{frame(), call, reason});
}

FaithfulHost::Plan RecordingHost::planFor(const std::string& method) const {
    auto it = _plans.find(method);
    if (it != _plans.end()) return it->second;
    return FaithfulHost::planFor(method);
}

void RecordingHost::onServed(const Call& call) { _calls.push_back(RecordedCall{frame(), call}); }

bool RecordingHost::storeCloudCopy(int index, const std::vector<uint8_t>& bytes) {
    _cloud[index] = bytes;
    return true;
}

std::optional<std::vector<uint8_t>> RecordingHost::loadCloudCopy(int index) {
    auto it = _cloud.find(index);
    // Tells an index that was never stored from one stored with zero bytes.
    if (it == _cloud.end()) return std::nullopt;
    return it->second;
}

}  // namespace host
