#pragma once

// The host tests install. It records every outbound call and every miss,
// answers faithfully by default, and lets a test take over any answer.
//
// Frames: the harness calls tick() once per frame, before the frame's queue
// drain. A method in auto mode with N frames has its answer posted at the
// N-th tick after the call, so it reaches the game in that frame's drain.
// The recorded frame of a call comes from the frame counter (by default the
// number of ticks so far).

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/FaithfulHost.h"

namespace host {

struct RecordedCall {
    long frame = 0;
    Call call;
};

struct RecordedMiss {
    long frame = 0;
    Call call;
    MissReason reason = MissReason::NoMethod;
};

class RecordingHost : public FaithfulHost {
public:
    RecordingHost();

    void setFrameCounter(std::function<long()> counter) { _frameCounter = std::move(counter); }

    // Served calls, in order; the arguments are the host's own copies.
    const std::vector<RecordedCall>& calls() const { return _calls; }
    // Calls nobody served: refused shapes and arguments, unknown or removed methods.
    const std::vector<RecordedMiss>& misses() const { return _misses; }
    std::vector<RecordedCall> callsTo(const std::string& method) const;
    size_t countOf(const std::string& method) const;
    void clearRecords();

    // Per method name; every method starts in auto mode after 1 frame.
    void setAnswerMode(const std::string& method, AnswerMode mode, int frames = 1);
    AnswerMode answerMode(const std::string& method) const;

    // A fixed result for an int, float or bool method, also one the faithful
    // host does not know (such as a generic helper's target). Takes precedence
    // over the faithful answer, e.g. for isSignedIn.
    void scriptResult(ClassRole role, const std::string& method, const std::string& signature, Value result);
    void clearScripts() { _scripted.clear(); }

    const std::map<int, std::vector<uint8_t>>& cloudCopies() const { return _cloud; }
    void setCloudCopy(int index, std::vector<uint8_t> bytes) { _cloud[index] = std::move(bytes); }
    void clearCloudCopies() { _cloud.clear(); }

    // Runs `deliverCalls` (host::deliver... calls) on a separate thread and
    // joins it before returning. The callbacks still run only in a drain.
    static void deliverFromAnotherThread(const std::function<void()>& deliverCalls);

    std::optional<Value> serve(const Call& call) override;
    void noteMiss(const Call& call, MissReason reason) override;

protected:
    Plan planFor(const std::string& method) const override;
    void onServed(const Call& call) override;
    bool storeCloudCopy(int index, const std::vector<uint8_t>& bytes) override;
    std::optional<std::vector<uint8_t>> loadCloudCopy(int index) override;

private:
    long frame() const { return _frameCounter ? _frameCounter() : ticks(); }

    std::function<long()> _frameCounter;
    std::vector<RecordedCall> _calls;
    std::vector<RecordedMiss> _misses;
    std::map<std::string, Plan> _plans;
    std::map<std::tuple<ClassRole, std::string, std::string>, Value> _scripted;
    std::map<int, std::vector<uint8_t>> _cloud;
};

}  // namespace host
