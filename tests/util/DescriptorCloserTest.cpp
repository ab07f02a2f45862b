#include "util/DescriptorCloser.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(DescriptorCloser, EveryDescriptorHandedOverIsClosedWhenTheCloserGoes) {
    int pipes[2][2];
    ASSERT_EQ(::pipe(pipes[0]), 0);
    ASSERT_EQ(::pipe(pipes[1]), 0);
    {
        DescriptorCloser closer;
        closer.close(pipes[0][1]);
        closer.close(pipes[1][1]);
    }
    // With its only writing end closed, a pipe reads as ended.
    for (const auto& pipe : pipes) {
        char byte = 0;
        EXPECT_EQ(::read(pipe[0], &byte, 1), 0);
        ::close(pipe[0]);
    }
}
