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
