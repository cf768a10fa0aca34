/*
 * Drives cloud saves and loads through the title screen's menu and checks the uploads, the save
 * files and the title that follows each transfer. A test saves campaigns, starts a title and calls
 * runTransfer, which picks the menu item, confirms it and steps frames until a new title replaces
 * the old one. The answer hook runs before each of those frames, so a test can deliver host
 * answers, sign out or watch state midway. runTransfer then points title at the new scene, which
 * expectUsableTitle checks and the next transfer in the same test starts from.
 */
#include <optional>

#include "TitleFixture.h"
#include "core/CloudCopy.h"
#include "core/SaveStream.h"

namespace frontend_test {
namespace {

namespace fs = std::filesystem;
using Copy = std::optional<std::vector<uint8_t>>;
using Files = std::map<int, Bytes>;
using testing_support::tap;

// Returns file n in the exported form that the host receives, as a plain vector so that it
// compares with asBytes() and can serve as a cloud copy. A failed export is reported with its
// number but does not stop the caller.
std::vector<uint8_t> plainOf(int n) {
    SaveBytes plain;
    EXPECT_TRUE(CloudCopy::exportFile(n, plain)) << n;
    return std::vector<uint8_t>(plain.begin(), plain.end());
}

class CloudTransferTest : public TitleTest {
protected:
    // Both halves are needed: deleting the files alone would leave the data manager listing slots
    // 1 to 12 as used.
    void removeSaveFiles() {
        for (int n = 0; n < FileOperation::kFileCount; ++n) fs::remove(FileOperation::getFilePath(n));
        for (int n = 1; n <= 12; ++n) data()->getSlotData(n)->used = false;
    }

    // The wait notice's texts, each time it changes, while the transfer runs.
    void runTransfer(Item item, std::vector<std::string>* notices = nullptr, int maxFrames = 2400) {
        openGamesMenu();
        tap(gamesItem(item));
        answerConfirm(true);
        // Held: the old title goes once the fade to the new one ends.
        engine::RefPtr<TitleScene> old(title);
        std::string last;
        // The held reference also keeps the old title's address from being reused, so comparing
        // pointers tells the old scene from the new one. 2400 frames are 40 s at 60 a second, more
        // than the 31 s or so that an unanswered save takes.
        for (int i = 0; i < maxFrames && screen<TitleScene>() == old.get(); ++i) {
            // Called before the step, so whatever it delivers or changes is in place when the
            // frame runs.
            if (answer) answer();
            testing_support::stepOneFrame();
            // The popup and its label can be missing while the old title still runs. Comparing
            // with the last text records a notice once, however many frames it stays up.
            if (notices && old->waitPopup && old->waitPopup->mainLabel &&
                old->waitPopup->mainLabel->getString() != last) {
                last = old->waitPopup->mainLabel->getString();
                notices->push_back(last);
            }
        }
        ASSERT_TRUE(finishTransition());
        title = screen<TitleScene>();
        ASSERT_NE(title, old.get()) << "a new title after the transfer";
    }

    // The title that came after a transfer is usable and says how it went.
    void expectUsableTitle(int notice) {
        // notice is the id of the text that must be showing. 0 stands for success: it equals
        // neither id, so both notices must then be absent.
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(data()->getTitleScene(), static_cast<LiveTitle*>(title));
        EXPECT_FALSE(title->transferRunning);
        EXPECT_FALSE(recordingHost().screenKeptOn());
        EXPECT_EQ(data()->cloudTransferState, CloudAllDone);
        for (int id : {TitleScene::kSaveFailedText, TitleScene::kLoadFailedText})
            EXPECT_EQ(testing_support::findLabelWithText(text(id)) != nullptr, id == notice) << id;
        stepSeconds(3.2f);
        EXPECT_EQ(testing_support::findLabelWithText(text(TitleScene::kLoadFailedText)), nullptr) << "2 s notice";
        testing_support::pressBack();
        EXPECT_NE(title->confirmPopup, nullptr) << "the back key works again";
        testing_support::pressBack();
        stepSeconds(0.6f);
        testing_support::pressBack();
        stepSeconds(0.6f);
    }

    // Empty unless a test sets it. runTransfer leaves it in place, so a test with several
    // transfers must replace or clear it between them.
    std::function<void()> answer;
};

TEST_F(CloudTransferTest, SaveSendsTheDecryptedFilesThatExistAndCountsThirteenSteps) {
    saveCampaign(1, 1);
    saveCampaign(3, 3);
    // Exported before the title starts, so the uploads are compared with the files as they were
    // saved.
    const std::vector<uint8_t> index = plainOf(0), slot1 = plainOf(1), slot3 = plainOf(3);
    ASSERT_EQ(index.size(), 544u);
    startTitle(true);
    std::vector<std::string> notices;
    bool keptOn = false;
    // Latches if the screen is kept on in any frame. It can't be read afterwards, because the
    // setting is off again once the new title is up.
    answer = [&] { keptOn = keptOn || recordingHost().screenKeptOn(); };
    runTransfer(CloudSave, &notices);
    EXPECT_TRUE(keptOn);

    auto calls = recordingHost().callsTo("googleCloudSave");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call.args[1].asInt(), 0);
    EXPECT_EQ(calls[1].call.args[1].asInt(), 1);
    EXPECT_EQ(calls[2].call.args[1].asInt(), 3);
    EXPECT_EQ(calls[0].call.args[0].asBytes(), index);
    EXPECT_EQ(calls[1].call.args[0].asBytes(), slot1);
    EXPECT_EQ(calls[2].call.args[0].asBytes(), slot3);
    EXPECT_EQ(recordingHost().cloudCopies().size(), 3u);

    // The percentage is cut, not rounded: step 1 gives 1 / 13 * 100 = 7.69, shown as 7, and step
    // 13 gives 100. With the opening text that makes fourteen notices, and comparing whole lists
    // also fixes their order and rules out repeats.
    std::vector<std::string> expected = {text(10403)};
    for (int k = 1; k <= 13; ++k)
        expected.push_back(engine::TextUtils::formatChecked(text(10400), {k, int(k / 13.0f * 100.0f)}) + " %)]");
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(expected[1], engine::TextUtils::formatChecked(text(10400), {1, 7}) + " %)]");
    EXPECT_EQ(expected[13], engine::TextUtils::formatChecked(text(10400), {13, 100}) + " %)]");
    expectUsableTitle(0);
}

TEST_F(CloudTransferTest, ARoundTripRestoresTheFilesByteForByteAndTheSlotListShowsThem) {
    saveCampaign(1, 1);
    saveCampaign(3, 3);
    const Files saved = saveFiles();
    startTitle(true);
    runTransfer(CloudSave);

    // The device loses its saves and starts another campaign.
    removeSaveFiles();
    saveCampaign(2, 2);
    const Bytes otherSlot2 = readFile(FileOperation::getFilePath(2));
    UserData::getInstance();  // a campaign in memory, released by the load
    runTransfer(CloudLoad);
    // Files 0, 1 and 3 come back from the cloud. File 0 is the index, so slot 2 turns unused
    // although its file stays on disk.
    Files expected = saved;
    expected[2] = otherSlot2;  // unused in the cloud's index: left alone
    EXPECT_EQ(saveFiles(), expected);
    EXPECT_TRUE(data()->getSlotData(1)->used);
    EXPECT_TRUE(data()->getSlotData(3)->used);
    EXPECT_FALSE(data()->getSlotData(2)->used);
    expectUsableTitle(0);

    tap(startButton());
    ASSERT_TRUE(finishTransition());
    ASSERT_EQ(runningScreen(), "SelectDataScene");
    // These percentages are cut as well: 5 of 41 is 12.2 and shows as 12, 4 of 41 is 9.76 and
    // shows as 9.
    EXPECT_NE(testing_support::findLabelWithText("05 / 41 (12%)"), nullptr) << "nation 1 rules five castles";
    EXPECT_NE(testing_support::findLabelWithText("04 / 41 (9%)"), nullptr) << "nation 3 rules four";
}

// --- bad answers during a load ------------------------------------------------------

struct LoadRow {
    const char* name;
    // The answers to the request for file n: (copy, index) each; none is silence.
    std::function<std::vector<std::pair<Copy, int>>(int n, const std::map<int, std::vector<uint8_t>>& cloud)> reply;
    // True when the cloud's files must end up on disk, false when every local file must stay as it
    // was and the load notice must show.
    bool succeeds;
};

// A file the cloud lacks is answered with an empty Copy under its own index. That is still an
// answer, unlike an empty list, which is silence.
std::vector<std::pair<Copy, int>> faithful(int n, const std::map<int, std::vector<uint8_t>>& cloud) {
    auto it = cloud.find(n);
    return {{it == cloud.end() ? Copy() : Copy(it->second), n}};
}

// One bad answer among valid copies of file `bad`.
template <class F>
std::function<std::vector<std::pair<Copy, int>>(int, const std::map<int, std::vector<uint8_t>>&)> badAt(int bad,
                                                                                                       F f) {
    // Captured by value, because the returned function outlives this call.
    return [bad, f](int n, const std::map<int, std::vector<uint8_t>>& cloud) {
        return n == bad ? f(n, cloud) : faithful(n, cloud);
    };
}

// Filler of a chosen length that is no real save. bytes(0) is a copy that exists but is empty,
// which differs from no copy at all.
Copy bytes(size_t n) { return Copy(std::vector<uint8_t>(n, 0x5a)); }

TEST_F(CloudTransferTest, EachBadAnswerLeavesTheLocalFilesWholeOrTheSetLoadsOnlyWhenItIsWhole) {
    using Replies = std::vector<std::pair<Copy, int>>;
    using Cloud = std::map<int, std::vector<uint8_t>>;
    // A load is all or nothing, so one unusable answer must keep even the valid copies off the
    // disk. The two slot 7 rows mark a size boundary: for an unused slot 100 bytes of filler are
    // tolerated, while 101 bytes fail the load. For a used slot, 100 bytes fail too.
    const std::vector<LoadRow> rows = {
        {"all faithful", faithful, true},
        {"wrong index", badAt(3, [](int, const Cloud& c) { return Replies{{c.at(3), 4}}; }), false},
        // An answer that would do no harm still counts only for the file it names.
        {"wrong index on no copy", badAt(7, [](int, const Cloud&) { return Replies{{Copy(), 8}}; }), false},
        {"index 13", badAt(1, [](int, const Cloud& c) { return Replies{{c.at(1), 13}}; }), false},
        {"index -1", badAt(0, [](int, const Cloud& c) { return Replies{{c.at(0), -1}}; }), false},
        {"null index", badAt(0, [](int, const Cloud&) { return Replies{{Copy(), 0}}; }), false},
        {"0-byte index", badAt(0, [](int, const Cloud&) { return Replies{{bytes(0), 0}}; }), false},
        {"100-byte index", badAt(0, [](int, const Cloud&) { return Replies{{bytes(100), 0}}; }), false},
        {"null used slot", badAt(3, [](int, const Cloud&) { return Replies{{Copy(), 3}}; }), false},
        {"100-byte used slot", badAt(1, [](int, const Cloud&) { return Replies{{bytes(100), 1}}; }), false},
        {"100-byte unused slot", badAt(7, [](int, const Cloud&) { return Replies{{bytes(100), 7}}; }), true},
        {"101 bytes of noise for an unused slot", badAt(7, [](int, const Cloud&) { return Replies{{bytes(101), 7}}; }),
         false},
        {"truncated", badAt(1, [](int, const Cloud& c) {
             // The first 400 bytes of the genuine copy, so the content is right as far as it goes
             // and just the length is wrong.
             return Replies{{std::vector<uint8_t>(c.at(1).begin(), c.at(1).begin() + 400), 1}};
         }), false},
        {"naming another slot", badAt(1, [](int, const Cloud& c) { return Replies{{c.at(3), 1}}; }), false},
        {"duplicate", badAt(1, [](int, const Cloud& c) { return Replies{{c.at(1), 1}, {c.at(1), 1}}; }), true},
        {"unsolicited", badAt(2, [](int, const Cloud& c) { return Replies{{c.at(3), 3}, {Copy(), 2}}; }), true},
        {"silent for one file", badAt(4, [](int, const Cloud&) { return Replies{}; }), false},
    };
    expectErrorLog("refused, local file kept");
    expectErrorLog("rejected");

    // The cloud holds nation 2's campaign in slot 1 and nation 3's in slot 3.
    saveCampaign(1, 2);
    saveCampaign(3, 3);
    const Files cloudFiles = saveFiles();
    Cloud cloud;
    // Must come before removeSaveFiles, while the cloud's campaigns are still the files on disk.
    for (int n : {0, 1, 3}) cloud[n] = plainOf(n);
    removeSaveFiles();
    // The device has slots 2 and 5.
    saveCampaign(2, 1);
    saveCampaign(5, 3);
    const Files local = saveFiles();
    // A successful load brings in files 0, 1 and 3. Slots 2 and 5 are unused in the cloud's index,
    // so their local files must survive.
    Files loaded = cloudFiles;
    loaded[2] = local.at(2);
    loaded[5] = local.at(5);

    // Manual leaves the answering to the test, so a request gets exactly what the row's reply
    // returns.
    recordingHost().setAnswerMode("googleCloudLoad", host::AnswerMode::Manual);
    startTitle(true);
    for (const LoadRow& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [n, file] : local) {
            std::ofstream out(FileOperation::getFilePath(n), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        }
        // The local set is files 0, 2 and 5. Slots 1 and 3 may remain from a row that loaded, and
        // slot 7 is the target of some rows.
        for (int n : {1, 3, 7}) fs::remove(FileOperation::getFilePath(n));
        // Brings the index in memory back in line with the restored files, since a row that loaded
        // left the cloud's index there.
        ASSERT_TRUE(data()->loadSlotData());
        // Starting from the requests already recorded keeps those of earlier rows from being
        // answered again. The lambda advances its own copy of the counter, and its list of calls
        // is a snapshot, so a request made during a delivery is answered on the next frame.
        size_t handled = recordingHost().countOf("googleCloudLoad");
        answer = [&, handled]() mutable {
            auto calls = recordingHost().callsTo("googleCloudLoad");
            for (; handled < calls.size(); ++handled)
                for (auto& [copy, index] : row.reply(calls[handled].call.args[0].asInt(), cloud))
                    host::deliverGoogleCloudDataLoad(copy, index);
        };
        runTransfer(CloudLoad);
        EXPECT_EQ(saveFiles(), row.succeeds ? loaded : local);
        expectUsableTitle(row.succeeds ? 0 : TitleScene::kLoadFailedText);
    }
}

TEST_F(CloudTransferTest, ALoadThatCannotFinishLeavesTheSavesAloneAndSaysSo) {
    struct Row {
        const char* name;
        std::function<void()> arrange;
    };
    host::RecordingHost& rec = recordingHost();
    const std::vector<Row> rows = {
        {"silent host", [&rec] { rec.setAnswerMode("googleCloudLoad", host::AnswerMode::Never); }},
        {"missing method", [&rec] { rec.setAnswerMode("googleCloudLoad", host::AnswerMode::Missing); }},
        {"signed out mid-load",
         [this, &rec] {
             // Earlier rows have made requests too, so the sign-out is counted from here and comes
             // once four more have gone out, with the load under way.
             const size_t before = rec.countOf("googleCloudLoad");
             answer = [&rec, before] {
                 if (rec.countOf("googleCloudLoad") == before + 4) rec.setSignedIn(false);
             };
         }},
        {"failed commit write", [] { SaveStream::failWriteForTests(2, SaveStream::Fault::Write); }},
    };
    expectErrorLog("can not create file");
    saveCampaign(1, 2);
    saveCampaign(3, 3);
    startTitle(true);
    // Gives the host copies of the index and of slots 1 and 3, so the loads below have something
    // to fetch.
    runTransfer(CloudSave);
    removeSaveFiles();
    saveCampaign(2, 1);
    const Files local = saveFiles();

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes what the previous row set. answer has to be cleared before arrange runs, because
        // arrange may install a new one.
        recordingHost().setSignedIn(true);
        recordingHost().setAnswerMode("googleCloudLoad", host::AnswerMode::Auto);
        answer = nullptr;
        row.arrange();
        runTransfer(CloudLoad);
        EXPECT_EQ(saveFiles(), local);
        // The flags in memory matter as much as the files: a failed load must not leave the
        // cloud's index behind there.
        EXPECT_TRUE(data()->getSlotData(2)->used);
        EXPECT_FALSE(data()->getSlotData(1)->used);
        expectUsableTitle(TitleScene::kLoadFailedText);
    }
    // A late answer reaches only the new title, which drops it.
    host::deliverGoogleCloudDataLoad(recordingHost().cloudCopies().at(1), 1);
    stepFrames(2);
    EXPECT_EQ(saveFiles(), local);
}

TEST_F(CloudTransferTest, ASaveWithoutAnswersEndsAfterThirtySecondsWithANotice) {
    saveCampaign(1, 1);
    for (host::AnswerMode mode : {host::AnswerMode::Never, host::AnswerMode::Missing}) {
        recordingHost().setAnswerMode("googleCloudSave", mode);
        // Applies to the first pass; the second goes on from the title that followed the first
        // transfer.
        if (!title) startTitle(true);
        const long before = director()->getFrameIndex();
        runTransfer(CloudSave);
        // Counts frames rather than real time. The range of 30 to 32 s leaves room for the menu
        // and the fade around the thirty-second wait.
        EXPECT_NEAR(double(director()->getFrameIndex() - before) / 60.0, 31.0, 1.0);
        expectUsableTitle(TitleScene::kSaveFailedText);
    }
    // A completion nobody waits for is dropped.
    host::deliverGooglePlayCloudSaveComplete();
    stepFrames(2);
    EXPECT_EQ(data()->cloudTransferState, CloudAllDone);
    // One line exactly, so the timed-out saves before it must not have logged the same message.
    EXPECT_EQ(linesContaining("no cloud save waits for it"), 1u);
}

}  // namespace
}  // namespace frontend_test
