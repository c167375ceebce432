#include "scene/core/Registry.h"

#include "scene/core/Diagnostics.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qx {
namespace {

TEST(Registry, HashAndBuckets) {
    Registry r(4093);
    EXPECT_EQ(r.bucketCount(), 4093);
    struct Case {
        std::string name;
        int32_t hash, bucket;
    } cases[] = {
        {"end", 297, 297}, {"name", 560, 560}, {"unnamed", 4457, 364}, {"\xE9", -23, 23}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Registry::hash(c.name.c_str()), c.hash) << c.name;
        EXPECT_EQ(r.bucketOf(c.name.c_str()), c.bucket) << c.name;
    }
    // Byte 32 shifts by 0 again: 33 'a's differ from 32 'a's by one unshifted 'a'.
    std::string a32(32, 'a'), a33(33, 'a');
    EXPECT_EQ(Registry::hash(a33.c_str()), Registry::hash(a32.c_str()) ^ 'a');
}

TEST(Registry, AcquireAndRelease) {
    Registry r;
    int x = 0, y = 0;
    Registry::Entry* e = r.acquire("ball", &x);
    EXPECT_EQ(r.acquire("ball", nullptr), e);
    EXPECT_EQ(e->refCount, 2);
    EXPECT_EQ(e->value, &x); // a null value keeps the stored one
    r.release(e);
    r.release(e);
    EXPECT_EQ(r.find("ball"), nullptr);
    EXPECT_EQ(r.contains("ball"), 0);
    Registry::Entry* fresh = r.acquire("ball", &y);
    EXPECT_EQ(fresh->value, &y);
    EXPECT_EQ(fresh->refCount, 1);
    EXPECT_EQ(r.contains("ball"), 1);
    r.release(fresh);
}

TEST(Registry, LongNamesAreCut) {
    Registry r;
    std::string longName(400, 'q');
    Registry::Entry* e = r.acquire(longName.c_str(), nullptr);
    EXPECT_EQ(std::string(e->name), std::string(255, 'q'));
    EXPECT_EQ(r.find(longName.c_str()), e);
    EXPECT_EQ(r.find(std::string(255, 'q').c_str()), e);
    EXPECT_EQ(r.find(std::string(254, 'q').c_str()), nullptr);
    r.release(e);
}

TEST(Registry, IterationFollowsBucketsThenChains) {
    Registry r;
    EXPECT_EQ(r.first(), nullptr);
    EXPECT_EQ(r.next(), nullptr);
    // "end" (297) and "name" (560); two names in bucket 0 share a chain, the newer at its head.
    r.acquire("name", nullptr);
    r.acquire("end", nullptr);
    r.acquire("", nullptr);
    Registry::Entry* zeroTwin = r.acquire(std::string(1, '\0').c_str(), nullptr); // also ""
    EXPECT_EQ(zeroTwin->refCount, 2);
    std::vector<std::string> order;
    for (Registry::Entry* e = r.first(); e; e = r.next()) order.emplace_back(e->name);
    EXPECT_EQ(order, (std::vector<std::string>{"", "end", "name"}));
    EXPECT_EQ(r.next(), nullptr);
}

TEST(Registry, ChainOrderIsNewestFirst) {
    Registry r(1); // one bucket: every name shares a chain
    r.acquire("a", nullptr);
    r.acquire("b", nullptr);
    r.acquire("c", nullptr);
    std::vector<std::string> order;
    for (Registry::Entry* e = r.first(); e; e = r.next()) order.emplace_back(e->name);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
}

// Names spread over the table, bucket 0 ("") and the last bucket ("OmVEgjxnpG", hash 57301) among them, some given
// up again: every name is found where it was left, and a walk meets each live name once, by bucket and then newest
// first, as a plain table of chains would.
TEST(Registry, ManyNamesKeepTheirBucketsAndOrder) {
    struct Case {
        int32_t buckets;
        int32_t names;
    };
    const Case cases[] = {{1, 40}, {31, 200}, {32, 200}, {33, 200}, {4093, 9000}};
    qx::test::eachCase(cases, [](const Case& c) {
        std::vector<std::string> names = {"", "OmVEgjxnpG"};
        for (int32_t i = 0; i < c.names; ++i) names.push_back("n" + std::to_string(i * 7919));
        Registry r(c.buckets);
        std::map<int32_t, std::vector<std::string>> chains; // bucket -> names, newest first
        std::vector<Registry::Entry*> entries;
        for (const std::string& name : names) {
            entries.push_back(r.acquire(name.c_str(), nullptr));
            auto& chain = chains[r.bucketOf(name.c_str())];
            chain.insert(chain.begin(), name);
        }
        for (size_t i = 2; i < names.size(); i += 3) {
            auto& chain = chains[r.bucketOf(names[i].c_str())];
            chain.erase(std::find(chain.begin(), chain.end(), names[i]));
            r.release(entries[i]);
            entries[i] = nullptr;
        }
        std::vector<std::string> expected;
        for (const auto& [bucket, chain] : chains) expected.insert(expected.end(), chain.begin(), chain.end());
        std::vector<std::string> walked;
        for (Registry::Entry* e = r.first(); e != nullptr; e = r.next()) walked.emplace_back(e->name);
        EXPECT_EQ(walked, expected) << c.buckets << " buckets";
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(r.find(names[i].c_str()), entries[i]) << names[i];
        if (c.buckets == 4093) {
            EXPECT_EQ(r.bucketOf(""), 0);
            EXPECT_EQ(r.bucketOf("OmVEgjxnpG"), 4092);
            ASSERT_FALSE(walked.empty());
            EXPECT_EQ(walked.back(), "OmVEgjxnpG");
        }
    });
}

TEST(NameRef, DefaultsToUnnamedInTheGlobalTable) {
    NameRef a;
    EXPECT_STREQ(a.name(), "unnamed");
    EXPECT_EQ(a.registry(), &globalNameRegistry());
    EXPECT_EQ(a.object(), nullptr);
    NameRef b;
    EXPECT_TRUE(a.sameEntry(b));
}

TEST(NameRef, RenameWithTwoHolders) {
    Registry r;
    int member = 0;
    NameRef h1(r, "A", &member);
    NameRef h2(h1);
    Registry::Entry* a = h1.entry();
    EXPECT_EQ(a->refCount, 2);
    r.rename(a, "B");
    Registry::Entry* b = r.find("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(r.find("A"), nullptr);
    EXPECT_EQ(b->value, &member);
    EXPECT_EQ(b->refCount, 1);

    EXPECT_STREQ(h1.name(), "B");
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(b->refCount, 2);
    EXPECT_EQ(h2.object(), &member); // the last holder frees A and keeps the rename's reference
    EXPECT_EQ(b->refCount, 2);
    EXPECT_TRUE(h1.sameEntry(h2));
}

TEST(NameRef, RenameOntoALiveNameBindsThatEntry) {
    Registry r;
    int first = 0, second = 0;
    NameRef keeper(r, "taken", &first);
    NameRef moving(r, "old", &second);
    r.rename(moving.entry(), "taken");
    EXPECT_TRUE(keeper.sameEntry(moving));
    EXPECT_EQ(keeper.object(), &second);
    EXPECT_EQ(keeper.entry()->refCount, 2);
}

TEST(NameRef, RenameToItsOwnNameChangesNothing) {
    Registry r;
    NameRef h(r, "same", nullptr);
    r.rename(h.entry(), "same");
    EXPECT_STREQ(h.name(), "same");
    EXPECT_EQ(h.entry()->refCount, 1);
}

TEST(NameRef, DestroyedAfterARenameReleasesAtTheTarget) {
    Registry r;
    DiagnosticsCapture capture;
    {
        NameRef h(r, "X", nullptr);
        r.rename(h.entry(), "Y");
    }
    EXPECT_EQ(capture.output(), "");
    EXPECT_EQ(r.find("X"), nullptr);
    EXPECT_EQ(r.find("Y"), nullptr);
}

TEST(NameRef, AssignmentMovesReferences) {
    Registry r;
    NameRef a(r, "a", nullptr), b(r, "b", nullptr);
    a = b;
    EXPECT_EQ(r.find("a"), nullptr);
    EXPECT_EQ(b.entry()->refCount, 2);
    a = a;
    EXPECT_EQ(b.entry()->refCount, 2);

    Array<NameRef> refs(0, 4);
    refs.append(b);
    refs.append(b);
    EXPECT_EQ(b.entry()->refCount, 4);
    refs.removeRange(0, 1, false); // overwrites slot 0 with slot 1: counts stay right
    EXPECT_EQ(b.entry()->refCount, 4);
    refs.clear(); // gives the block back and releases every slot, also those beyond the count
    EXPECT_EQ(refs.capacity(), 0);
    EXPECT_EQ(b.entry()->refCount, 2);
}

TEST(Registry, LostEntryDiagnostic) {
    Registry r;
    NameRef h(r, "P", nullptr);
    Registry::Entry* old = h.entry();
    r.rename(old, "Q");
    DiagnosticsCapture capture;
    r.release(old); // released through the table after the rename: no longer in its chain
    EXPECT_EQ(capture.output(), "ASSERTION in Registry:  trying to unregister a lost (not in hash) name.\n");
    // The entry was left allocated; give the handle its reference back so it can move on to Q.
    old->refCount = 1;
    EXPECT_STREQ(h.name(), "Q");
}

} // namespace
} // namespace qx
