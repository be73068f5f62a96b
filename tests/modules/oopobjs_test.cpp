// The object list and the kill list: linking, ownership and deferred deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oopobjs/oopobjs.h"

using namespace oopobjs;

namespace {

// An object that says when it is destroyed.
std::vector<int> destroyed;

class Tag : public TOBJS {
public:
    explicit Tag(int n) { NX = static_cast<int16_t>(n); }
    ~Tag() override { destroyed.push_back(NX); }
    void DRAWITEMOBJECT() override {}
    void CALCITEMOBJECT() override {}
    bool CHECKHIT(int16_t, int16_t, POBJS&) override { return false; }
};

struct Lists {
    PLIST beg = nullptr;
    PLIST end = nullptr;
    PKILL kill = nullptr;
    std::vector<PLIST> nodes;

    explicit Lists(int n) {
        destroyed.clear();
        for (int i = 0; i < n; ++i) {
            PLIST p = new TLIST;
            p->ITEM = std::make_unique<Tag>(i);
            p->ITEM->POWNER = p;
            ADDP(beg, end, p);
            nodes.push_back(p);
        }
    }
    ~Lists() { clear_all(kill, beg, end); }

    // The tags front to back, checking every link on the way, and back to front the same.
    std::string order() const {
        std::string fwd, back;
        PLIST prev = nullptr;
        for (PLIST p = beg; p; p = p->NEXT) {
            EXPECT_EQ(p->PREV, prev);
            fwd += std::to_string(p->ITEM->NX);
            prev = p;
        }
        EXPECT_EQ(prev, end);
        for (PLIST p = end; p; p = p->PREV) back.insert(0, std::to_string(p->ITEM->NX));
        EXPECT_EQ(fwd, back);
        EXPECT_EQ(beg == nullptr, end == nullptr);
        return fwd;
    }
};

}  // namespace

TEST(ObjectList, AppendKeepsOrderAndLinks) {
    Lists l(4);
    EXPECT_EQ(l.order(), "0123");
    EXPECT_EQ(l.beg->PREV, nullptr);
    EXPECT_EQ(l.end->NEXT, nullptr);
}

TEST(ObjectList, DeletePInEveryPosition) {
    struct Case {
        int size, victim;
        const char* left;
    };
    for (const Case c : {Case{1, 0, ""}, Case{3, 0, "12"}, Case{3, 2, "01"}, Case{3, 1, "02"}, Case{2, 0, "1"},
                         Case{2, 1, "0"}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", deleting " << c.victim);
        Lists l(c.size);
        PLIST victim = l.nodes[static_cast<std::size_t>(c.victim)];
        DELETEP(l.beg, l.end, victim);
        EXPECT_EQ(l.order(), c.left);
        EXPECT_EQ(destroyed, std::vector<int>{c.victim});  // the node took its object with it
        if (c.size == 1) {
            EXPECT_EQ(l.beg, nullptr);
            EXPECT_EQ(l.end, nullptr);
        }
    }
}

TEST(KillList, QueuedNodesStayUntilTheCleanUpThenGoNewestFirst) {
    Lists l(5);
    // Two neighbours and the tail, queued in one frame.
    ADD2KILL_LIST(l.kill, l.nodes[1]);
    ADD2KILL_LIST(l.kill, l.nodes[2]);
    ADD2KILL_LIST(l.kill, l.nodes[4]);
    EXPECT_EQ(l.order(), "01234");
    EXPECT_TRUE(destroyed.empty());

    CLEANKILL_LIST(l.kill, l.beg, l.end);
    EXPECT_EQ(l.kill, nullptr);
    EXPECT_EQ(l.order(), "03");
    EXPECT_EQ(destroyed, (std::vector<int>{4, 2, 1}));

    // Everything left, the head last queued: the list ends empty.
    ADD2KILL_LIST(l.kill, l.nodes[3]);
    ADD2KILL_LIST(l.kill, l.nodes[0]);
    CLEANKILL_LIST(l.kill, l.beg, l.end);
    EXPECT_EQ(l.order(), "");
    EXPECT_EQ(l.beg, nullptr);
}

TEST(KillList, CleanUpOfAnEmptyKillListChangesNothing) {
    Lists l(2);
    CLEANKILL_LIST(l.kill, l.beg, l.end);
    EXPECT_EQ(l.kill, nullptr);
    EXPECT_EQ(l.order(), "01");
    EXPECT_TRUE(destroyed.empty());
}
