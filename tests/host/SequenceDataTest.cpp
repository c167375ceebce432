// Sequence data through the entry point: the live record of a new instance, the flattened record, resetup of the
// same instance and of a copy, records set aside per flattened handle, and handles that are not what they claim.
#include "tests/host/HostFixture.h"

#include "host/Application.h"
#include "host/SequenceData.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/project/QuendSceneManager.h"

#include <cstring>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// Sends sequence commands through the test host and checks the handle each one leaves on the
// instance. That handle holds either a LIVE record with a pointer to its application, or a FLAT
// record with a size and the scene as text. Setup makes the first form, and flatten swaps it for
// the second while the live record is set aside. Resetup goes back by claiming that record or,
// failing that, by building a scene from the text. The live and kept record counts and the host's
// heap are shared by all instances, so tests set down what they made before expecting zero.
class SequenceTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        startHost(13, 0);
    }

    // Null means that the handle is too short or not tagged LIVE, so tests also use this to ask
    // whether an instance is live. The pointer itself is not checked.
    EffectApplication* applicationOf(const qxhost::Instance& instance) {
        std::vector<uint8_t> bytes = host->heap().bytes(instance.sequence);
        // The length is tested first, so the tag comparison cannot read past a short or empty
        // handle.
        if (bytes.size() < sizeof(SequenceRecord) || std::memcmp(bytes.data(), "LIVE", 4) != 0) return nullptr;
        SequenceRecord record;
        std::memcpy(&record, bytes.data(), sizeof record);
        return record.application;
    }

    // Bytes 4 to 7, lowest first: 0x2C 0x01 0 0 reads as 44 + 256 = 300. The top byte is made
    // unsigned before the shift, since 128 or more would not fit in a signed int. The caller must
    // pass at least eight bytes.
    static uint32_t sizeField(const std::vector<uint8_t>& b) {
        return b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24;
    }

    void setDown(qxhost::Instance& instance) {
        if (instance.sequence != nullptr) {
            EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, instance), PF_Err_NONE);
        }
    }
};

TEST_F(SequenceTest, SetupOfANewInstanceMakesALiveRecordWithTheDefaultScene) {
    qxhost::Instance a;
    setUpInstance(a);
    const std::vector<uint8_t> bytes = host->heap().bytes(a.sequence);
    ASSERT_EQ(bytes.size(), sizeof(SequenceRecord));
    SequenceRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    EXPECT_EQ(std::memcmp(record.tag, "LIVE", 4), 0);
    EXPECT_EQ(record.firstRenderDone, 0);
    EXPECT_EQ(record.changedParam, 0);
    EXPECT_EQ(record.lastClickV, -1);
    EXPECT_EQ(record.lastClickH, -1);
    ASSERT_NE(record.application, nullptr);
    ASSERT_NE(record.application->scene(), nullptr);
    EXPECT_NE(record.application->scene()->findCamera("dflt_cam"), nullptr);
    EXPECT_STREQ(record.application->ecwPushed()->name(), "## ECW Pushed stuff ##");
    EXPECT_STREQ(record.application->setupPushed()->name(), "## SetupWin Pushed stuff ##");
    // Setup also makes the new instance's application the current one.
    EXPECT_EQ(&currentApplication(), record.application);
    setDown(a);
    EXPECT_EQ(liveRecordCount(), 0);
    EXPECT_EQ(host->heap().liveCount(), 0);
}

TEST_F(SequenceTest, SetupWithoutMemoryForTheRecordIsOutOfMemory) {
    host->heap().refuseNew(true);
    qxhost::Instance a;
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, a), PF_Err_OUT_OF_MEMORY);
    host->heap().refuseNew(false);
    // A failed setup must leave neither a handle on the instance nor a half-made record in the
    // count.
    EXPECT_EQ(a.sequence, nullptr);
    EXPECT_EQ(liveRecordCount(), 0);
}

TEST_F(SequenceTest, FlattenWritesTheProjectTextBehindItsHeader) {
    qxhost::Instance a;
    setUpInstance(a);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
    const std::vector<uint8_t> flat = host->heap().bytes(a.sequence);
    // Eight header bytes and one closing byte make nine; anything above that guarantees that the
    // text cut out below is not empty.
    ASSERT_GT(flat.size(), 9u);
    EXPECT_EQ(std::memcmp(flat.data(), "FLAT", 4), 0);
    // The stored size covers the whole handle, header and closing byte included, not just the
    // text.
    EXPECT_EQ(sizeField(flat), flat.size());
    // Leaves out the closing byte, so the later search for a zero proves there is none inside the
    // text. A handle of 100 bytes gives 91 characters.
    const std::string text(flat.begin() + 8, flat.end() - 1);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(text.rfind(" Version \"Quendrix WIN32-Pro Scene Format 3.0\"", 0), 0u)
        << "[" << text.substr(0, 80) << "]";
    // The distance from the last marker to the end equals the marker's 16 characters only if
    // nothing follows it.
    EXPECT_EQ(text.size() - text.rfind("**EndOfStream**\n"), std::strlen("**EndOfStream**\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // The live record is set aside, not disposed.
    EXPECT_EQ(keptRecordCount(), 1);
    // A record that is set aside still counts as live, so both counts are 1 here.
    EXPECT_EQ(liveRecordCount(), 1);
    // Set-down of a flattened handle must also dispose of the record set aside for it.
    setDown(a);
    EXPECT_EQ(keptRecordCount(), 0);
    EXPECT_EQ(liveRecordCount(), 0);
    EXPECT_EQ(host->heap().liveCount(), 0);
}

TEST_F(SequenceTest, FlattenWithoutMemoryLeavesTheInstanceLive) {
    qxhost::Instance a;
    setUpInstance(a);
    const PF_Handle live = a.sequence;
    host->heap().refuseNew(true, kFlattenStartSize);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_OUT_OF_MEMORY);
    host->heap().refuseNew(false);
    // The handle may be replaced and the record set aside only once flattening has succeeded;
    // after a failure the instance goes on as before.
    EXPECT_EQ(a.sequence, live);
    EXPECT_EQ(keptRecordCount(), 0);
    EXPECT_NE(applicationOf(a), nullptr);
    setDown(a);
    EXPECT_EQ(host->heap().liveCount(), 0);
}

// Compares addresses, not contents: a scene rebuilt from the text would be a new object, and the
// undo history would not be the same one.
TEST_F(SequenceTest, ResetupOfTheSameInstanceKeepsItsApplication) {
    qxhost::Instance a;
    setUpInstance(a);
    EffectApplication* application = applicationOf(a);
    SceneX* scene = application->scene();
    UndoHistory* undo = scene->undoHistory();
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
    const PF_Handle flat = a.sequence;
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE);
    // Resetup gives the instance another handle and has to free the flattened one itself.
    EXPECT_FALSE(host->heap().alive(flat));
    EXPECT_EQ(applicationOf(a), application);
    EXPECT_EQ(application->scene(), scene);
    EXPECT_EQ(scene->undoHistory(), undo);
    EXPECT_EQ(keptRecordCount(), 0);
    // A resetup on a record that is already live hands it back as it is.
    const PF_Handle live = a.sequence;
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE);
    EXPECT_EQ(a.sequence, live);
    setDown(a);
}

TEST_F(SequenceTest, ACopyOfTheFlattenedBytesRebuildsInASecondInstance) {
    qxhost::Instance a;
    setUpInstance(a);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
    const std::vector<uint8_t> flat = host->heap().bytes(a.sequence);
    // This claims the record set aside for the first instance, so the second one below can only be
    // built from its text.
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE);

    qxhost::Instance b;
    b.sequence = host->heap().makeHandle(flat);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, b), PF_Err_NONE);
    EffectApplication* second = applicationOf(b);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, applicationOf(a));
    ASSERT_NE(second->scene(), nullptr);
    EXPECT_NE(second->scene(), applicationOf(a)->scene());
    EXPECT_NE(second->scene()->findCamera("dflt_cam"), nullptr);
    EXPECT_EQ(second->scene()->lightCount(), applicationOf(a)->scene()->lightCount());

    // Flattening the copy gives the same text again.
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, b), PF_Err_NONE);
    // The whole handle is compared, header included, so a scene read from text must be written
    // back byte for byte.
    EXPECT_EQ(host->heap().bytes(b.sequence), flat);
    setDown(a);
    setDown(b);
    EXPECT_EQ(host->heap().liveCount(), 0);
}

TEST_F(SequenceTest, TwoInstancesFlattenedInTurnEachGetTheirOwnRecordBack) {
    qxhost::Instance a, b;
    setUpInstance(a);
    setUpInstance(b);
    EffectApplication* appA = applicationOf(a);
    EffectApplication* appB = applicationOf(b);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, b), PF_Err_NONE);
    EXPECT_EQ(keptRecordCount(), 2);
    // Resetups in the other order.
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, b), PF_Err_NONE);
    // Handing records out in the order they were set aside would swap the two applications here;
    // they have to be found by handle.
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE);
    EXPECT_EQ(applicationOf(a), appA);
    EXPECT_EQ(applicationOf(b), appB);
    EXPECT_EQ(liveRecordCount(), 2);
    setDown(a);
    setDown(b);
    EXPECT_EQ(host->heap().liveCount(), 0);
}

TEST_F(SequenceTest, UnclaimedRecordsGoAtGlobalSetdown) {
    qxhost::Instance a;
    setUpInstance(a);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
    // The host keeps the flattened bytes (in its project) and never resets the instance up.
    const PF_Handle flat = a.sequence;
    ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
    EXPECT_EQ(keptRecordCount(), 0);
    EXPECT_EQ(liveRecordCount(), 0);
    // The one handle left is the flattened one, which belongs to the host. Global set-down
    // disposes of the record set aside but must not touch it.
    EXPECT_EQ(host->heap().liveCount(), 1);
    host->heap().dispose(flat);
}

TEST_F(SequenceTest, UnreadableTextGivesTheDefaultScene) {
    DiagnosticsCapture quiet;
    static const char kGarbage[] = "FLAT\0\0\0\0begin Nonsense\n ~~~ \"unterminated\n**EndOfStream**\n";
    // The length is passed because the literal has zeros in its header; without it the string
    // would end after FLAT.
    const std::string garbage(kGarbage, sizeof kGarbage - 1);
    std::vector<uint8_t> bytes(garbage.begin(), garbage.end());
    bytes.push_back(0);
    // One byte is enough for the size: 58 characters and the closing zero make 59. The size is
    // therefore right, and only the text is bad.
    bytes[4] = static_cast<uint8_t>(bytes.size());
    qxhost::Instance a;
    a.sequence = host->heap().makeHandle(bytes);
    // Text that cannot be read is no error for the host: the call succeeds and the instance gets a
    // usable scene.
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE) << host->out().return_msg << quiet.text();
    EffectApplication* application = applicationOf(a);
    ASSERT_NE(application, nullptr);
    ASSERT_NE(application->scene(), nullptr);
    EXPECT_NE(application->scene()->findCamera("dflt_cam"), nullptr);
    setDown(a);
}

TEST_F(SequenceTest, AStoredSizeOfZeroGivesTheDefaultScene) {
    // Nine bytes are really there, but the size field says 0. The header is complete, so this
    // counts as a record without a usable scene and is not refused.
    std::vector<uint8_t> bytes = {'F', 'L', 'A', 'T', 0, 0, 0, 0, 0};
    qxhost::Instance a;
    a.sequence = host->heap().makeHandle(bytes);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE);
    ASSERT_NE(applicationOf(a), nullptr);
    EXPECT_NE(applicationOf(a)->scene()->findCamera("dflt_cam"), nullptr);
    setDown(a);
}

struct BadRecord {
    // Added to each failure message to tell which row went wrong.
    const char* what;
    std::vector<uint8_t> bytes;
};

TEST_F(SequenceTest, RecordsThatAreNotWhatTheyClaimAreRefused) {
    SequenceRecord forged{};
    std::memcpy(forged.tag, "LIVE", 4);
    // An address that must never be followed. The tag and length of this record are right, so it
    // can be refused only by checking it against the records the module made.
    forged.application = reinterpret_cast<EffectApplication*>(uintptr_t{0x1234});
    std::vector<uint8_t> forgedBytes(sizeof forged);
    std::memcpy(forgedBytes.data(), &forged, sizeof forged);
    const BadRecord cases[] = {
        {"empty handle", {}},
        {"three bytes", {'L', 'I', 'V'}},
        {"flat tag without its size", {'F', 'L', 'A', 'T', 9, 0}},
        {"live tag, too short for a record", {'L', 'I', 'V', 'E', 1, 2, 3, 4}},
        {"live record this process never made", forgedBytes},
        {"neither tag", {'J', 'U', 'N', 'K', 0, 0, 0, 0, 0}},
    };
    for (const BadRecord& c : cases) {
        qxhost::Instance a;
        a.sequence = host->heap().makeHandle(c.bytes);
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_INTERNAL_STRUCT_DAMAGED) << c.what;
        // Runs on the handle that resetup has just refused, so a refusal must leave the handle in
        // place for the calls after it.
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_INTERNAL_STRUCT_DAMAGED) << c.what;
        EXPECT_EQ(liveRecordCount(), 0) << c.what;
        // The set-down frees the handle without reading a record from it.
        EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE) << c.what;
        EXPECT_EQ(host->heap().liveCount(), 0) << c.what;
    }
}

TEST_F(SequenceTest, AForgedLiveRecordIsNeverUsedByLiveOnlySelectors) {
    SequenceRecord forged{};
    std::memcpy(forged.tag, "LIVE", 4);
    forged.application = reinterpret_cast<EffectApplication*>(uintptr_t{0x1234});
    std::vector<uint8_t> bytes(sizeof forged);
    std::memcpy(bytes.data(), &forged, sizeof forged);
    qxhost::Instance a;
    a.sequence = host->heap().makeHandle(bytes);
    PF_UserChangedParamExtra changed{12};
    for (PF_Cmd cmd : {PF_Cmd_RENDER, PF_Cmd_DO_DIALOG, PF_Cmd_USER_CHANGED_PARAM}) {
        EXPECT_EQ(host->call(cmd, a, &changed), PF_Err_INTERNAL_STRUCT_DAMAGED) << cmd;
    }
    // A refused command must not write to the record either.
    EXPECT_EQ(host->heap().bytes(a.sequence), bytes);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

TEST_F(SequenceTest, LiveOnlySelectorsOnAFlattenedRecordDoNothing) {
    qxhost::Instance a;
    setUpInstance(a);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
    const std::vector<uint8_t> flat = host->heap().bytes(a.sequence);
    PF_UserChangedParamExtra changed{12};
    for (PF_Cmd cmd : {PF_Cmd_RENDER, PF_Cmd_DO_DIALOG, PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_UPDATE_PARAMS_UI}) {
        // Unlike a forged record, a flattened one is a normal state between flatten and resetup,
        // so these commands succeed without doing anything.
        EXPECT_EQ(host->call(cmd, a, &changed), PF_Err_NONE) << cmd;
    }
    // The handle is still flattened: none of these commands brings the instance back to life on
    // its own.
    EXPECT_EQ(host->heap().bytes(a.sequence), flat);
    setDown(a);
    EXPECT_EQ(host->heap().liveCount(), 0);
}

TEST_F(SequenceTest, SetupReplacesARecordTheHostStillPassedIn) {
    qxhost::Instance a;
    setUpInstance(a);
    const PF_Handle first = a.sequence;
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_SETUP, a), PF_Err_NONE);
    EXPECT_FALSE(host->heap().alive(first));
    // One record, not two: the second setup disposes of the old record along with its handle.
    EXPECT_EQ(liveRecordCount(), 1);
    setDown(a);
}

} // namespace
} // namespace qx::test
