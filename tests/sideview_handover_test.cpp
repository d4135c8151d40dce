// The handover between sideview's reading and drawing threads: batches are
// drawn in order, and an exception on either thread reaches the caller with
// the drawer joined, instead of ending the process.
#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "sideview/handover.h"

namespace {

using Batch = std::vector<int>;

struct HandoverRun {
    std::vector<int> drawn;
    int given = 0;       // batches the reader handed over
    std::string thrown;  // what reached the caller, if anything
};

// Hands over `batches` batches of one number each; the reader throws before
// batch `readThrowsAt`, the drawer while drawing batch `drawThrowsAt`.
HandoverRun runHandover(int batches, int readThrowsAt, int drawThrowsAt) {
    HandoverRun run;
    try {
        sideview::readAndDraw<Batch>(
            [&](sideview::Handover<Batch>& handover) {
                for (int i = 0; i < batches; ++i) {
                    if (i == readThrowsAt) throw std::runtime_error("read failed");
                    handover.give(Batch{i});
                    ++run.given;
                    if (i % 3 == 0) handover.waitUntilDrawn();
                }
            },
            [&](const Batch& batch) {
                if (batch.front() == drawThrowsAt) throw std::bad_alloc();
                run.drawn.push_back(batch.front());
            });
    } catch (const std::bad_alloc&) {
        run.thrown = "bad_alloc";
    } catch (const std::exception& e) {
        run.thrown = e.what();
    }
    return run;
}

TEST(SideviewHandover, DrawsInOrderAndHandsEveryFailureToTheCaller) {
    const int never = -1;
    {
        SCOPED_TRACE("no failure: every batch drawn, in order");
        const HandoverRun run = runHandover(50, never, never);
        EXPECT_EQ(run.thrown, "");
        ASSERT_EQ(run.drawn.size(), 50u);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(run.drawn[static_cast<std::size_t>(i)], i);
    }
    {
        SCOPED_TRACE("the reader fails: what it handed over is drawn, then its failure reaches the caller");
        const HandoverRun run = runHandover(50, 10, never);
        EXPECT_EQ(run.thrown, "read failed");
        EXPECT_EQ(run.drawn.size(), 10u);
    }
    {
        SCOPED_TRACE("the drawer fails: the reader stops, the drawer's failure reaches the caller");
        const HandoverRun run = runHandover(10000, never, 5);
        EXPECT_EQ(run.thrown, "bad_alloc");
        EXPECT_EQ(run.drawn.size(), 5u);
        EXPECT_LT(run.given, 10000);  // reading stopped soon after
    }
    {
        SCOPED_TRACE("the drawer fails on the first batch, while the reader waits for it to be drawn");
        const HandoverRun run = runHandover(10, never, 0);
        EXPECT_EQ(run.thrown, "bad_alloc");
        EXPECT_TRUE(run.drawn.empty());
    }
}

}  // namespace
