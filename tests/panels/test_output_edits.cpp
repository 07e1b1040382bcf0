// The output page's edits over the real record tree: what an edit changes on the selected output
// and on the outputs that follow it, the all-bypass question, the strips' partner rule, the delay
// lock and the silenced copies, with a recording channel-send service.
#include "panels/output/OutputEdits.h"

#include "services/Services.h"
#include "model/DataDefine.h"
#include "model/DelayMath.h"
#include "model/Filter.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerGroups.h"
#include "model/SpeakerType.h"
#include "tests/support/ServiceDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace outedit;

namespace {

using RecordingSends = CRecordingChannelSends;

// block5 keeps the last flag passed to SetPendingBlock5; -1 means the call never came.
struct RecordingSync : CQuietDeviceSync {
    int block5 = -1;
    void SetPendingBlock5(int flag) override { block5 = flag; }
};

// Each test gets a fresh record tree, with the device image globals reset before and after, so
// link groups, pairs and flags do not pass between tests.
struct Edits : ::testing::Test {
    std::unique_ptr<CKTV_Data> tree;
    RecordingSends sends;
    void SetUp() override
    {
        ResetDeviceImageGlobals();
        tree = std::make_unique<CKTV_Data>();
    }
    void TearDown() override
    {
        tree.reset();
        ResetDeviceImageGlobals();
    }
    // Neither helper checks its indexes; callers pass outputs 0..7 and existing bands.
    CKTV_OutData &Out(int c) { return *tree->GetOut(c); }
    CFilter &BandOf(int c, int b) { return *Out(c).GetBand(b); }
    // Outputs with the same nonzero value form one link group; 0 leaves an output unlinked.
    static void Links(const std::array<int, 8> &values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            g_LinkGroups[i] = values[i];
    }
};

}  // namespace

TEST_F(Edits, ABandEditReachesTheLinkGroupOnlyWhenTheValueIsNew)
{
    // Outputs 1, 3 and 5 share group 4; output 3 is edited below.
    Links({0, 4, 0, 4, 0, 4, 0, 0});
    g_bDeviceOnline = 1;
    struct Case {
        const char *what;
        std::function<bool()> edit;
        std::function<int(CFilter &)> read;
        int expected;
    };
    const Case cases[] = {
        {"frequency", [] { return EditBandFreq(3, 7, 1234); }, [](CFilter &f) { return f.GetFreq(); }, 1234},
        {"Q", [] { return EditBandQ(3, 7, 120); }, [](CFilter &f) { return f.GetBandwidthIndex(); }, 120},
        {"gain", [] { return EditBandGain(3, 7, 260); }, [](CFilter &f) { return f.GetGainCode(); }, 260},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 8; ++i)
            BandOf(i, 7).StepSendFreq(0);
        EXPECT_TRUE(c.edit()) << c.what;
        // The edit on output 3 reaches its group mates 1 and 5 and no other output.
        for (int i : {1, 3, 5})
            EXPECT_EQ(c.read(BandOf(i, 7)), c.expected) << c.what << " output " << i;
        for (int i : {0, 2, 4, 6, 7})
            EXPECT_NE(c.read(BandOf(i, 7)), c.expected) << c.what << " output " << i;
        // An edit returns true only when it stores a new value.
        EXPECT_FALSE(c.edit()) << c.what << ": the same value again changes nothing";
    }
    // Bands and outputs that do not exist are refused.
    EXPECT_FALSE(EditBandGain(3, 31, 250));
    EXPECT_FALSE(EditBandGain(8, 0, 250));
    EXPECT_FALSE(EditBandGain(-1, 0, 250));
}

TEST_F(Edits, BypassPassesTheBandsResultingStateOn)
{
    // Outputs 0 and 1 form group 2; output 0 leads.
    Links({2, 2, 0, 0, 0, 0, 0, 0});
    // A band at exactly 0 dB stays neutral when un-bypassed.
    EXPECT_EQ(EditBandBypass(0, 4, 0), 1);
    BandOf(0, 4).SetGainCode(240);
    BandOf(1, 4).SetGainCode(150);
    // Bypassing returns the band's new state, 1, and the follower's band reads neutral too.
    EXPECT_EQ(EditBandBypass(0, 4, 1), 1);
    EXPECT_EQ(BandOf(1, 4).IsNeutral(), 1);
    // Un-bypassing returns 0, and each band gets back its own stored gain: 240 on the leader and
    // 150 on the follower.
    EXPECT_EQ(EditBandBypass(0, 4, 0), 0);
    EXPECT_EQ(BandOf(0, 4).GetGainCode(), 240) << "the stored gain comes back";
    EXPECT_EQ(BandOf(1, 4).GetGainCode(), 150) << "so does the follower's own";
    // Band 40 does not exist, so the edit answers -1.
    EXPECT_EQ(EditBandBypass(0, 40, 1), -1);
}

TEST_F(Edits, TheGraphsReportCopiesTheWholeBandAndABypassedBandsStoredGain)
{
    // Outputs 2 and 6 form group 6; output 1 stays unlinked, and its frequency is kept to show the
    // copy never reaches it.
    Links({0, 0, 6, 0, 0, 0, 6, 0});
    BandOf(6, 3).SetFreq(500, 1);
    BandOf(6, 3).SetBandwidthIndex(40);
    BandOf(6, 3).SetGainCode(170);
    BandOf(2, 3).SetFreq(800, 1);
    BandOf(2, 3).SetBandwidthIndex(90);
    BandOf(2, 3).SetGainCode(230);
    const int unlinked = BandOf(1, 3).GetFreq();

    // A drag of one value or a bare release alike: the follower takes all three.
    EXPECT_TRUE(CopyBandToFollowers(2, 3));
    EXPECT_EQ(BandOf(6, 3).GetFreq(), 800);
    EXPECT_EQ(BandOf(6, 3).GetBandwidthIndex(), 90);
    EXPECT_EQ(BandOf(6, 3).GetGainCode(), 230);
    EXPECT_EQ(BandOf(1, 3).GetFreq(), unlinked);

    // Bypassed bands report 0 dB; the group still gets its gain back when they come back.
    ASSERT_EQ(EditBandBypass(2, 3, 1), 1);
    EXPECT_TRUE(CopyBandToFollowers(2, 3));
    EXPECT_EQ(BandOf(6, 3).IsNeutral(), 1);
    EXPECT_EQ(EditBandBypass(2, 3, 0), 0);
    EXPECT_EQ(BandOf(6, 3).GetGainCode(), 230);
    // Even with both outputs' whole equalisers bypassed, the copy leaves the follower's stored
    // gain of 230 in place.
    Out(2).SetEqBypass(1);
    Out(6).SetEqBypass(1);
    EXPECT_TRUE(CopyBandToFollowers(2, 3));
    Out(2).SetEqBypass(0);
    Out(6).SetEqBypass(0);
    EXPECT_EQ(BandOf(6, 3).GetGainCode(), 230);

    // A band at 0 dB passes 0 dB on.
    BandOf(2, 3).SetGainCode(200);
    EXPECT_TRUE(CopyBandToFollowers(2, 3));
    EXPECT_EQ(BandOf(6, 3).GetGainCode(), 200);
    // Index 31 is not an equaliser band, so the copy is refused.
    EXPECT_FALSE(CopyBandToFollowers(2, 31)) << "the crossovers have their own report";
}

TEST_F(Edits, AllBypassAsksBeforeItChangesAnything)
{
    // Band 0 carries a gain to restore later; band 5 has a gain but is bypassed on its own.
    Out(2).GetBand(0)->SetGainCode(260);
    Out(2).GetBand(5)->SetGainCode(120);
    Out(2).GetBand(5)->SetZero(1);  // bypassed by its own button

    // Pressing the unchecked button plans a bypass of every band; the record is untouched.
    AllBypassPlan plan = PlanAllBypass(2, false);
    // state 1 means bypass and flat 1 means the bands read neutral; ask asks for a confirmation
    // first.
    EXPECT_EQ(plan.state, 1);
    EXPECT_EQ(plan.flat, 1);
    EXPECT_TRUE(plan.ask);
    EXPECT_EQ(Out(2).GetBand(0)->IsNeutral(), 0) << "nothing changes before the answer";

    // Yes: bypassed; pressing the checked button then plans a restore.
    ApplyAllBypass(sends, 2, plan);
    EXPECT_EQ(Out(2).GetBand(0)->IsNeutral(), 1);
    plan = PlanAllBypass(2, true);
    EXPECT_EQ(plan.state, 0);
    EXPECT_EQ(plan.flat, 0);
    ASSERT_TRUE(plan.ask);
    ApplyAllBypass(sends, 2, plan);
    // Restoring brings band 0 back to 260 but does not undo band 5's own bypass.
    EXPECT_EQ(Out(2).GetBand(0)->GetGainCode(), 260);
    EXPECT_EQ(Out(2).GetBand(5)->IsNeutral(), 1) << "the band bypassed on its own stays so";

    // An equaliser whose bands are all neutral cannot be restored: no question.
    ApplyAllBypass(sends, 4, PlanAllBypass(4, false));
    plan = PlanAllBypass(4, true);
    EXPECT_FALSE(plan.ask);
}

TEST_F(Edits, AllBypassSendsTheSelectedOutputThenItsGroupAndPartner)
{
    // Outputs 2 and 4 share group 5; outputs 2 and 3 are paired, and so are 4 and 5.
    Links({0, 0, 5, 0, 5, 0, 0, 0});
    g_BtlPair[4] = g_BtlPair[5] = 1;
    g_BtlPair[2] = g_BtlPair[3] = 1;
    ApplyAllBypass(sends, 2, PlanAllBypass(2, false));
    // Traced order: the state and channel of output 2, then linked sends to 2, to 5 (4's partner),
    // to 4, and last to 3 (2's partner).
    EXPECT_EQ(sends.calls, (std::vector<std::string>{"state 2", "channel 2", "linked 2", "linked 5", "linked 4",
                                                     "linked 3"}));
    for (int c : {3, 4, 5})
        EXPECT_EQ(Out(c).GetBand(0)->IsNeutral(), 1) << c;
    // Output 6 is neither linked nor paired, so its band is left alone.
    EXPECT_EQ(Out(6).GetBand(0)->GetBypass(), 0);

    // Unlinked and unpaired: the output alone.
    sends.calls.clear();
    ApplyAllBypass(sends, 7, PlanAllBypass(7, false));
    EXPECT_EQ(sends.calls, (std::vector<std::string>{"state 7", "channel 7"}));
}

TEST_F(Edits, StripEditsFollowOnlyAnEvenFirstMembersPartner)
{
    // Outputs 2 and 3 are paired; output 2 is the even first member.
    g_BtlPair[2] = g_BtlPair[3] = 1;
    struct Case {
        int c;
        int partner;
    };
    // Each strip edit returns the partner it also changed, or -1: output 2 gives 3, while the odd
    // member 3 and the unpaired 5 give -1.
    for (const Case k : {Case{2, 3}, Case{3, -1}, Case{5, -1}}) {
        EXPECT_EQ(EditStripMute(k.c, 0), k.partner) << k.c;
        EXPECT_EQ(EditStripPhase(k.c, 1), k.partner) << k.c;
        EXPECT_EQ(EditStripDelay(k.c, 480), k.partner) << k.c;
    }
    // Output 3 took all three of output 2's edits; output 4 took none of output 3's.
    EXPECT_EQ(Out(3).GetOn(), 0);
    EXPECT_EQ(Out(3).GetPolarity(), 1);
    EXPECT_EQ(Out(3).GetDelay(), 480);
    EXPECT_EQ(Out(4).GetOn(), 1) << "output 3's edit does not reach output 4";
    EXPECT_EQ(Out(4).GetDelay(), 0);
    EXPECT_EQ(EditStripMute(8, 0), -1);
    // Output 1 is unpaired, so the edit returns -1 while it still stores the delay, limited to
    // 960.
    EXPECT_EQ(EditStripDelay(1, 5000), -1);
    EXPECT_EQ(Out(1).GetDelay(), 960) << "a delay from a message is limited to its range";
}

TEST_F(Edits, AStripGainUnmutesAndReachesTheLinkGroupThroughTheRecord)
{
    // Outputs 1 and 2 share group 3.
    Links({0, 3, 3, 0, 0, 0, 0, 0});
    Out(1).SetOn(0);
    // A new gain unmutes output 1 and sets the same gain on group member 2.
    EXPECT_TRUE(EditStripGain(1, 420));
    EXPECT_EQ(Out(1).GetOn(), 1);
    EXPECT_EQ(Out(2).GetGain(), 420);
    Out(1).SetOn(0);
    EXPECT_FALSE(EditStripGain(1, 420));
    EXPECT_EQ(Out(1).GetOn(), 0) << "an unchanged gain changes nothing";
}

TEST_F(Edits, MasterVolumeTakesTheMessagesValueAndUnmutes)
{
    RecordingSync sync;
    g_bMasterOn = 0;
    // A new volume is stored, turns the master on and passes flag 1 to SetPendingBlock5.
    EXPECT_TRUE(EditMasterVolume(sync, 40));
    EXPECT_EQ(static_cast<int>(g_nMasterVolume), 40);
    EXPECT_EQ(g_bMasterOn.load(), 1);
    EXPECT_EQ(sync.block5, 1);
    sync.block5 = -1;
    // The same volume again returns false, and the sync is not called, so block5 stays -1.
    EXPECT_FALSE(EditMasterVolume(sync, 40));
    EXPECT_EQ(sync.block5, -1);
    // 500 is beyond the range and is stored as 66.
    EXPECT_TRUE(EditMasterVolume(sync, 500));
    EXPECT_EQ(static_cast<int>(g_nMasterVolume), 66);
}

TEST_F(Edits, TheDelayLockStepsTheOtherMembersOfALockedGroup)
{
    // Outputs 0, 1 and 2 get types 1, 2 and 3, and the groups are rebuilt, so all three fall into
    // output 0's speaker group.
    for (int c : {0, 1, 2})
        SetWorkingSpeakerType(c, c + 1);  // front left tweeter, midrange, woofer
    RebuildSpeakerGroups();
    Out(1).SetDelay(959);
    Out(2).SetDelay(100);
    StepLockedGroup(0, 2, kDelaySpinMs);
    EXPECT_EQ(Out(1).GetDelay(), 959) << "the lock is off";
    *SpeakerGroupOfOutput(0).state = 1;
    // With the lock on, a step of 2 on the millisecond spin takes output 1 from 959 to 960, its
    // limit, and output 2 from 100 to 102.
    StepLockedGroup(0, 2, kDelaySpinMs);
    EXPECT_EQ(Out(0).GetDelay(), 0) << "the selected output steps by its own handler";
    EXPECT_EQ(Out(1).GetDelay(), 960);
    EXPECT_EQ(Out(2).GetDelay(), 102);
    StepLockedGroup(0, 1, kDelaySpinCm);
    EXPECT_EQ(Out(2).GetDelay(), StepDelayCm(102, 1));
    // 4999 is not a spin the lock knows, so nothing moves.
    StepLockedGroup(0, 1, 4999);
    EXPECT_EQ(Out(2).GetDelay(), StepDelayCm(102, 1)) << "another spin changes nothing";
    // A member the device holds beyond 20 ms keeps it for a step further out, and a step back
    // lands on 20 ms, in every unit.
    for (int spin : {kDelaySpinMs, kDelaySpinCm, kDelaySpinInch}) {
        Out(1).SetDelay(1200);
        StepLockedGroup(0, 1, spin);
        EXPECT_EQ(Out(1).GetDelay(), 1200) << spin;
        StepLockedGroup(0, -1, spin);
        EXPECT_EQ(Out(1).GetDelay(), 960) << spin;
    }
    // The types go back to 0 and the groups are rebuilt, so this grouping does not reach other
    // tests.
    for (int c : {0, 1, 2})
        SetWorkingSpeakerType(c, 0);
    RebuildSpeakerGroups();
}

TEST_F(Edits, AJoinCopySilencesEveryOutputItReaches)
{
    // Output 1 joins output 4's group, which holds output 6 and the pair 2, 3.
    Links({0, 2, 2, 0, 2, 0, 2, 0});
    // Outputs 2 and 3 are paired; output 2 is also in output 4's group.
    g_BtlPair[2] = g_BtlPair[3] = 1;
    CopyToLinkGroupMuted(sends, 4);
    // Bits 1, 2, 3 and 6 make 78, and bit 4 adds 16, so the mask is 94: every output the copy
    // touches, output 4 included.
    const unsigned mask = 0b1001110 | (1u << 4);
    // Output 4 is copied to its group mates 1, 2 and 6, and output 3 takes its copy from its
    // partner 2; all of them stay silenced until the last copy is sent.
    EXPECT_EQ(sends.calls,
              (std::vector<std::string>{"mute " + std::to_string(mask), "copy-all 4,1", "copy-all 4,2",
                                        "copy-all 2,3", "copy-all 4,6", "unmute " + std::to_string(mask)}));
    // A link group exists after the copy, so g_bAnyLink reads 1.
    EXPECT_EQ(g_bAnyLink.load(), 1);

    // An unlinked output designates no group: nothing is silenced or copied.
    sends.calls.clear();
    CopyToLinkGroupMuted(sends, 0);
    EXPECT_TRUE(sends.calls.empty());
}

TEST_F(Edits, PairingLeavesTheGroupsAndCopiesTheEqualiserSilently)
{
    // Outputs 2, 5 and 3 are put into one new group through output 2's link value.
    JoinNewLinkGroup(2, false);
    JoinLinkGroup(5, LinkValueOf(2));
    JoinLinkGroup(3, LinkValueOf(2));
    g_nSelOutput = 3;
    // Pairing 2 with 3 moves the selection from 3 to the first member 2 and takes both outputs out
    // of the group, leaving 5 alone in it.
    ASSERT_TRUE(PairOutputs(sends, 2));
    EXPECT_EQ(g_nSelOutput.load(), 2);
    EXPECT_EQ(LinkValueOf(2), 0);
    EXPECT_EQ(LinkValueOf(3), 0);
    EXPECT_EQ(LinkValueOf(5), 1);
    EXPECT_EQ(g_LinkGroupCount[0].load(), 1);
    // Mask 12 is bits 2 and 3, so only the pair is silenced while output 2's equaliser is copied
    // to 3.
    EXPECT_EQ(sends.calls, (std::vector<std::string>{"mute 12", "copy-eq 2,3", "unmute 12"}));
    EXPECT_EQ(Out(2).GetLimitChanged(), 1);

    // The odd output 3 cannot start a pair.
    EXPECT_FALSE(PairOutputs(sends, 3));
    EXPECT_FALSE(PairOutputs(sends, 8)) << "the fifth pair names outputs the page does not have";
    // Unpairing output 2 clears its partner's flag as well.
    EXPECT_TRUE(UnpairOutputs(2));
    EXPECT_EQ(g_BtlPair[3].load(), 0);
    EXPECT_FALSE(UnpairOutputs(8));
}
