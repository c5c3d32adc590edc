// Lines reach every listener with level and channel, the threshold drops
// chatter, and logging from many threads loses no line.
#include "platform/corelane/logger.h"
#include "platform/corelane/stderr_listener.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

using namespace yake::logging;

namespace {

// Records every line it receives. The lock is needed because the many-threads test calls onLog
// from four threads at once.
class RecordingListener : public log_listener
{
public:
    void onLog(int level, const std::string& channel, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(level, channel, text);
    }
    std::mutex mutex;
    std::vector<std::tuple<int, std::string, std::string>> lines;
};

// Adds a recording listener for one test and restores the logger afterwards.
class LoggerTest : public ::testing::Test
{
protected:
    // The logger is one process-wide instance. Each test adds its own listener, and TearDown
    // removes it and restores the level_trace threshold so one test's setting doesn't carry into
    // the next.
    void SetUp() override { logger::instance().addListener(rec); }
    void TearDown() override
    {
        logger::instance().removeListener(rec);
        logger::instance().setThreshold(level_trace);
    }
    std::shared_ptr<RecordingListener> rec = std::make_shared<RecordingListener>();
};

} // namespace

TEST_F(LoggerTest, PassesLevelChannelAndText)
{
    // The level is passed as a raw number; the stderr format test shows 6 printed as "info".
    logger::instance().log(6, "EditSceneService", "starting editscene service");
    ASSERT_EQ(rec->lines.size(), 1u);
    EXPECT_EQ(rec->lines[0], std::make_tuple(6, std::string("EditSceneService"),
                                             std::string("starting editscene service")));
}

TEST_F(LoggerTest, ThresholdDropsHigherLevels)
{
    // With the threshold at level_warning, an error line is delivered and an information line is
    // dropped before it reaches any listener.
    logger::instance().setThreshold(level_warning);
    logger::instance().log(level_error, "c", "kept");
    logger::instance().log(level_information, "c", "dropped");
    ASSERT_EQ(rec->lines.size(), 1u);
    EXPECT_EQ(std::get<2>(rec->lines[0]), "kept");
}

TEST_F(LoggerTest, AddTwiceDeliversOnceAndRemoveStops)
{
    // SetUp has already added rec. Adding it again must not deliver each line twice, and a single
    // remove stops delivery completely.
    logger::instance().addListener(rec);
    logger::instance().log(6, "c", "one");
    logger::instance().removeListener(rec);
    logger::instance().log(6, "c", "two");
    EXPECT_EQ(rec->lines.size(), 1u);
}

TEST_F(LoggerTest, ManyThreadsLoseNoLine)
{
    std::vector<std::thread> threads;
    // Four threads log 500 lines each with no pause, so exactly 2000 lines must arrive.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i)
                logger::instance().log(6, "net", "x");
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(rec->lines.size(), 2000u);
}

TEST(StderrListener, FormatsOneLine)
{
    // A known level is shown by name; an unknown level such as 42 is shown by its number.
    EXPECT_EQ(stderr_listener::format(6, "EditSceneService", "client started."),
              "[EditSceneService] info: client started.");
    EXPECT_EQ(stderr_listener::format(42, "c", "t"), "[c] level 42: t");
}
