// The hand-over of stamped characters from the serial reader's thread to the window's thread.
#include "acquisition/ArrivalInbox.h"
#include "acquisition/StampedBuffer.h"

#include <gtest/gtest.h>
#include <thread>

TEST(StampedBuffer, EachCharacterCarriesTheArrivalOfTheReadThatBroughtIt) {
    StampedBuffer buffer;
    EXPECT_THROW(buffer.take(), InputBufferEmpty);
    buffer.append("AB", 1.0);
    buffer.append("", 1.5);
    buffer.append("C\r", 2.0);
    ASSERT_EQ(buffer.waiting(), 4);
    const std::vector<std::pair<char, double>> expected{{'A', 1.0}, {'B', 1.0}, {'C', 2.0}, {'\r', 2.0}};
    for (const auto& [c, arrival] : expected) {
        EXPECT_EQ(buffer.take(), c);
        EXPECT_EQ(buffer.lastArrival(), arrival) << c;
    }
    EXPECT_EQ(buffer.waiting(), 0);
    EXPECT_THROW(buffer.take(), InputBufferEmpty);

    // Emptied, it starts over: a later read is not stamped with an earlier one's time.
    buffer.append("D", 3.0);
    buffer.append("E", 4.0);
    EXPECT_EQ(buffer.take(), 'D');
    EXPECT_EQ(buffer.lastArrival(), 3.0);
    buffer.clear();
    EXPECT_EQ(buffer.waiting(), 0);
    buffer.append("F", 5.0);
    EXPECT_EQ(buffer.take(), 'F');
    EXPECT_EQ(buffer.lastArrival(), 5.0);
}

TEST(ArrivalInbox, WakesTheTakerOnceUntilItTakesAndKeepsTheLossAfterTheArrivals) {
    ArrivalInbox inbox;
    EXPECT_TRUE(inbox.push("a", 1.0));
    EXPECT_FALSE(inbox.push("b", 2.0));
    EXPECT_FALSE(inbox.markLost());
    ArrivalInbox::Taken taken = inbox.takeAll();
    ASSERT_EQ(taken.arrivals.size(), 2u);
    EXPECT_EQ(taken.arrivals[1].chars, "b");
    EXPECT_EQ(taken.arrivals[1].moment, 2.0);
    EXPECT_TRUE(taken.lost);

    EXPECT_TRUE(inbox.push("c", 3.0)) << "taking everything calls for a new wake-up";
    inbox.clear();
    taken = inbox.takeAll();
    EXPECT_TRUE(taken.arrivals.empty());
    EXPECT_FALSE(taken.lost);
}

TEST(ArrivalInbox, EverythingPushedOnAnotherThreadIsTakenInOrder) {
    ArrivalInbox inbox;
    constexpr int kChunks = 20000;
    std::thread reader([&] {
        for (int i = 0; i < kChunks; ++i)
            inbox.push(QByteArray::number(i), i);
    });
    std::vector<ArrivalInbox::Arrival> all;
    while (all.size() < std::size_t(kChunks)) {
        ArrivalInbox::Taken taken = inbox.takeAll();
        all.insert(all.end(), taken.arrivals.begin(), taken.arrivals.end());
    }
    reader.join();
    for (int i = 0; i < kChunks; ++i) {
        ASSERT_EQ(all[i].chars, QByteArray::number(i));
        ASSERT_EQ(all[i].moment, i);
    }
}

// A taker that falls behind: what waits stays within the bound, and a carriage return stands for
// each run of dropped chunks, so the halves of two lines are never joined into one.
TEST(ArrivalInbox, AtItsBoundDropsWholeChunksCountsTheirLinesAndEndsTheLineBegunBefore) {
    ArrivalInbox inbox(ArrivalInbox::Limits{20, 3});
    inbox.push("0001,0002,0003,\r", 1.0); // 16 characters, 1 line end
    inbox.push("0004,", 2.0);             // 21 in all: past 20
    inbox.push("0005\r0006\r", 3.0);      // dropped too; a carriage return stands for both
    ArrivalInbox::Backlog backlog = inbox.backlog();
    EXPECT_EQ(backlog.chars, 17);
    EXPECT_EQ(backlog.lineEnds, 2);
    EXPECT_EQ(backlog.droppedLineEnds, 2);
    ArrivalInbox::Taken taken = inbox.takeAll();
    ASSERT_EQ(taken.arrivals.size(), 2u);
    EXPECT_EQ(taken.arrivals[1].chars, "\r");
    EXPECT_EQ(taken.arrivals[1].moment, 2.0) << "a line that lacked only its end keeps the time of it";

    // Taken out of the inbox is not yet worked through: the bound still holds.
    inbox.push("007\r", 4.0);
    EXPECT_EQ(inbox.backlog().droppedLineEnds, 3);
    inbox.worked(17, 2);
    inbox.push("08\r", 5.0);
    inbox.push("0009,0010,0011,0012\r", 6.0);
    backlog = inbox.backlog();
    EXPECT_EQ(backlog.chars, 4);
    EXPECT_EQ(backlog.lineEnds, 2);
    EXPECT_EQ(backlog.droppedLineEnds, 4);
    taken = inbox.takeAll();
    ASSERT_EQ(taken.arrivals.size(), 2u);
    EXPECT_EQ(taken.arrivals[0].chars, "08\r");
    EXPECT_EQ(taken.arrivals[1].chars, "\r") << "after a kept chunk a new drop is marked again";

    inbox.clear();
    EXPECT_EQ(inbox.backlog().chars, 0);
    EXPECT_EQ(inbox.backlog().droppedLineEnds, 0);
}

// The window's thread always behind: the buffer lets go of what was taken while characters still
// wait, and every character keeps its order and stamp.
TEST(StampedBuffer, ATakerAlwaysBehindGetsEveryCharacterInOrderWithItsStamp) {
    StampedBuffer buffer;
    EXPECT_EQ(buffer.oldestWaitingArrival(), 0);
    int next = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray chunk;
        for (int i = 0; i < 1000; ++i)
            chunk.append(char('A' + (round * 1000 + i) % 26));
        chunk[999] = '\r';
        buffer.append(chunk, round);
        EXPECT_EQ(buffer.oldestWaitingArrival(), next / 1000) << round;
        for (int i = 0; i < 900; ++i, ++next) {
            const char expected = next % 1000 == 999 ? '\r' : char('A' + next % 26);
            ASSERT_EQ(buffer.take(), expected) << next;
            ASSERT_EQ(buffer.lastArrival(), next / 1000) << next;
        }
    }
    EXPECT_EQ(buffer.waiting(), 400 * 100);
    const StampedBuffer::Taken taken = buffer.takeTakenCount();
    EXPECT_EQ(taken.chars, 400 * 900);
    EXPECT_EQ(taken.lineEnds, 360) << "the line ends among the characters taken";
    EXPECT_EQ(buffer.takeTakenCount().chars, 0);
}
