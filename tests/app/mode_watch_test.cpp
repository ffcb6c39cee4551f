// When the mode watch lets a change be acted on: once its notices have stopped for the settling
// time, once for each change (no display: the notices are handed in).
#include "app/mode_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call {
    double now;  // seconds
    bool noticed;
    bool settled;
};

TEST(ModeWatch, ActsOnceTheNoticesHaveSettled) {
    const double settle = modeSettleSeconds;
    const std::vector<std::pair<const char*, std::vector<Call>>> cases = {
        {"no notice", {{1.0, false, false}, {5.0, false, false}}},
        {"one notice",
         {{1.0, true, false},
          {1.0 + settle / 2, false, false},
          {1.0 + settle, false, true},
          {1.0 + 2 * settle, false, false}}},
        // Xwayland's notices of one new mode, a frame apart: the first one's wait starts anew.
        {"notices in a row",
         {{1.0, true, false},
          {1.0 + settle * 0.8, true, false},
          {1.0 + settle * 1.6, true, false},
          {1.0 + settle * 2.4, false, false},
          {1.0 + settle * 2.6, false, true}}},
        {"two changes",
         {{1.0, true, false},
          {1.0 + settle, false, true},
          {3.0, true, false},
          {3.0 + settle, false, true}}},
    };
    for (const auto& [name, calls] : cases) {
        SCOPED_TRACE(name);
        ModeWatch watch;
        for (const Call& call : calls) {
            EXPECT_EQ(noticesSettled(watch, call.noticed, call.now), call.settled)
                << "at " << call.now << " s";
        }
    }
}

}  // namespace
