/*
 * Checks that a set of campaign files from the cloud replaces the local ones completely or not at
 * all. File 0 is the index that says which slots are used, files 1 to 12 are the slots. The
 * fixture writes real saves for both sides, and the tests compare byte snapshots of the files
 * around checkFile, isWholeSet and commitSet. A set is whole when it holds the index and, for each
 * slot used there, an untruncated copy that names that slot.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/CloudCopy.h"
#include "core/FileOperation.h"
#include "core/SaveStream.h"

namespace core_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Local files of slots 2 and 5 with their index; then a cloud set made from
// other campaigns in slots 2, 7 and 9.
class CloudCopyTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        saveCampaign(2, 1, 500);
        saveCampaign(5, 3, 600);
        local = snapshot();
        // Order matters: this overwrites the files saved above, so local must be taken first. The
        // slot flags in memory stay those of the cloud; only files are put back.
        cloud = makeCloudSet();
        // The cloud set was taken from the files; put the local ones back.
        restore(local);
    }

    DataManager* dm() { return DataManager::getInstance(); }

    void saveCampaign(int slot, int nation, int funds) {
        dm()->currentSlot = slot;
        dm()->myNation = nation;
        // The flag is set before saveSlotData so that the saved index lists this slot.
        dm()->getSlotData(slot)->used = true;
        UserData* u = UserData::getNewInit();
        u->warFunds = funds;
        ASSERT_TRUE(u->saveGame());
        ASSERT_TRUE(dm()->saveSlotData(u->getRuledWorldCount(), u->gameDay, u->warFunds, u->orbs, 0));
    }

    // Every file that exists, by index.
    std::map<int, Bytes> snapshot() {
        // A missing file gets no entry, so comparing two snapshots also shows files that were
        // created or removed.
        std::map<int, Bytes> files;
        for (int n = 0; n < 13; ++n) {
            std::string path = FileOperation::getFilePath(n);
            if (fs::exists(path)) files[n] = readFile(path);
        }
        return files;
    }

    void restore(const std::map<int, Bytes>& files) {
        // Removes all 13 first, so that files not in the given map, such as slots 7 and 9,
        // disappear too.
        for (int n = 0; n < 13; ++n) fs::remove(FileOperation::getFilePath(n));
        for (const auto& [n, bytes] : files) {
            std::ofstream out(FileOperation::getFilePath(n), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }

    CloudCopy::CopySet makeCloudSet() {
        // Clears slot 5's flag among others, so the index saved next lists only slots 2, 7 and 9.
        for (int n = 1; n <= 12; ++n) dm()->getSlotData(n)->used = false;
        saveCampaign(2, 2, 7000);
        saveCampaign(7, 1, 8000);
        saveCampaign(9, 3, 9000);
        cloudFiles = snapshot();
        cloudFiles.erase(5);  // slot 5 is unused in the cloud's index
        CloudCopy::CopySet set;
        for (int n : {0, 2, 7, 9}) {
            SaveBytes plain;
            EXPECT_TRUE(CloudCopy::exportFile(n, plain));
            set[static_cast<size_t>(n)] = plain;
        }
        return set;
    }

    std::map<int, Bytes> local;
    std::map<int, Bytes> cloudFiles;
    CloudCopy::CopySet cloud;
};

TEST_F(CloudCopyTest, CheckingACopyWritesNothing) {
    expectErrorLog("refused, local file kept");
    expectErrorLog("rejected");
    EXPECT_TRUE(CloudCopy::checkFile(0, cloud[0]->data(), cloud[0]->size()));
    EXPECT_TRUE(CloudCopy::checkFile(7, cloud[7]->data(), cloud[7]->size()));
    EXPECT_FALSE(CloudCopy::checkFile(8, cloud[7]->data(), cloud[7]->size())) << "names slot 7";
    EXPECT_FALSE(CloudCopy::checkFile(0, cloud[7]->data(), cloud[7]->size()));
    EXPECT_FALSE(CloudCopy::checkFile(13, cloud[0]->data(), cloud[0]->size()));
    Bytes cut(cloud[7]->begin(), cloud[7]->begin() + 400);
    EXPECT_FALSE(CloudCopy::checkFile(7, cut.data(), cut.size())) << "truncated";
    EXPECT_EQ(snapshot(), local);
}

TEST_F(CloudCopyTest, AWholeSetReplacesTheUsedSlotsAndTheIndexAndKeepsTheRest) {
    ASSERT_TRUE(CloudCopy::commitSet(cloud));
    // The set carries exported bytes, yet the files written from it must match the cloud's files
    // byte for byte.
    std::map<int, Bytes> expected = cloudFiles;
    expected[5] = local.at(5);  // unused in the cloud, no copy: the local file stays
    EXPECT_EQ(snapshot(), expected);
    // Read back from disk, since the flags in memory were already those of the cloud after the
    // setup and would prove nothing.
    ASSERT_TRUE(dm()->loadSlotData());
    EXPECT_TRUE(dm()->getSlotData(7)->used);
    EXPECT_EQ(dm()->getSlotData(9)->warFunds, 9000);
    EXPECT_FALSE(dm()->getSlotData(5)->used);
}

struct BrokenSet {
    const char* name;
    std::function<void(CloudCopy::CopySet&)> breakIt;
};

TEST_F(CloudCopyTest, ASetThatIsNotWholeWritesNothing) {
    expectErrorLog("refused, local file kept");
    expectErrorLog("rejected");
    const std::vector<BrokenSet> rows = {
        {"no index", [](CloudCopy::CopySet& s) { s[0].reset(); }},
        {"a used slot missing", [](CloudCopy::CopySet& s) { s[7].reset(); }},
        {"a copy naming another slot", [](CloudCopy::CopySet& s) { s[9] = s[7]; }},
        {"a copy in the index's place", [](CloudCopy::CopySet& s) { s[0] = s[2]; }},
        {"a truncated slot", [](CloudCopy::CopySet& s) { s[2]->resize(300); }},
    };
    for (const BrokenSet& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row breaks a new copy of the good set, so the damage does not add up.
        CloudCopy::CopySet set = cloud;
        row.breakIt(set);
        EXPECT_FALSE(CloudCopy::isWholeSet(set));
        EXPECT_FALSE(CloudCopy::commitSet(set));
        EXPECT_EQ(snapshot(), local);
    }
}

TEST_F(CloudCopyTest, AFailedWriteAtAnyPointPutsBackTheFilesAlreadyReplaced) {
    expectErrorLog("can not create file");
    // Slots 2, 7 and 9, then the index: the k-th of four writes fails.
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        restore(local);
        // For k = 4 the slots 2, 7 and 9 are already replaced when the index fails: slot 2 must
        // get its old bytes back, and 7 and 9 must vanish.
        SaveStream::failWriteForTests(k, SaveStream::Fault::Rename);
        EXPECT_FALSE(CloudCopy::commitSet(cloud));
        EXPECT_EQ(snapshot(), local) << "slot 7 and 9 did not exist before and are gone again";
    }
    SaveStream::failWriteForTests(0, SaveStream::Fault::None);
    EXPECT_TRUE(CloudCopy::commitSet(cloud)) << "the fault was one write only";
}

}  // namespace
}  // namespace core_test
