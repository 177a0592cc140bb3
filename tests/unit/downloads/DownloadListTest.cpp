/*
 * Checks the states a download goes through and the texts shown for it. Most of the work is a
 * table: each case plays a list of steps on download 1 of a new list, then compares state, name,
 * texts, percentage and running count. Engine reports such as Started, Progress and Finished, and
 * the user's Cancel, all go through the same list, which must ignore reports that do not fit the
 * current state. The plain tests after the table cover listeners, cancelling at exit, the choice
 * of a place and the wording of sizes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browser/DownloadList.h"

namespace {

using browser::DownloadItem;
using browser::DownloadList;
using browser::DownloadState;

// One step the engine or the user takes on download 1.
using Step = std::function<void(DownloadList&)>;

// The step keeps only the pointer, so path must outlive it; the table passes string literals. The
// same goes for the other steps that take text.
Step Start(const char* path) {
    return [path](DownloadList& list) { list.Started(1, path); };
}
// The time at is in milliseconds: 1 MiB between 0 and 1000 reads as 1.0 MB a second in the table.
Step Data(std::uint64_t received, std::uint64_t total, std::int64_t at) {
    return [=](DownloadList& list) { list.Progress(1, received, total, at); };
}
Step Finish(const char* path) {
    return [path](DownloadList& list) { list.Finished(1, path); };
}
Step Fail(const char* reason) {
    return [reason](DownloadList& list) { list.Failed(1, reason); };
}
Step Named(const char* name) {
    return [name](DownloadList& list) { list.Named(1, name); };
}
// The engine's report that the download has ended, with no request from the user before it.
const Step kCancelled = [](DownloadList& list) { list.Cancelled(1); };
// The user's request. It goes to the stop function given to Add, and the state changes when that
// function reports back through Cancelled.
const Step kUserCancel = [](DownloadList& list) { list.Cancel(1); };

struct Case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    std::vector<Step> steps;
    DownloadState state;
    // The whole address until a name is known, then the last part of the path.
    std::string name;
    std::string stateText;
    std::string bytes;
    std::string speed;
    // Empty while the total size is unknown, which is not the same as 0 percent.
    std::optional<int> percent;
    // A download still waiting for its place counts as running, so this is 1 for kChoosing as well
    // as kRunning.
    std::size_t running;
};

class DownloadListSteps : public testing::TestWithParam<Case> {};

TEST_P(DownloadListSteps, EndInTheStateAndTextsShown) {
    const Case& c = GetParam();
    DownloadList list;
    int engineCancels = 0;
    // The engine answers a cancel by reporting the download cancelled.
    list.Add("http://127.0.0.1/f.bin", [&](bool atExit) {
        // False tells the engine that the user stopped one download; CancelAll passes true.
        EXPECT_FALSE(atExit);
        ++engineCancels;
        // Calls back into the list while Cancel is still running, so Cancel must allow its item to
        // change under it.
        list.Cancelled(1);
    });
    for (const Step& step : c.steps) {
        step(list);
    }
    // The ids of a list count from 1, so the only download added here is number 1, the one the
    // steps are written for.
    const DownloadItem* const item = list.Find(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->state, c.state);
    EXPECT_EQ(browser::NameText(*item), c.name);
    EXPECT_EQ(browser::StateText(*item), c.stateText);
    EXPECT_EQ(browser::BytesText(*item), c.bytes);
    EXPECT_EQ(browser::SpeedText(*item), c.speed);
    EXPECT_EQ(browser::Percent(*item), c.percent);
    EXPECT_EQ(list.RunningCount(), c.running);
    // A cancel reaches the engine only while there is something to stop.
    EXPECT_EQ(list.Cancel(1), c.running == 1);
    EXPECT_LE(engineCancels, 2);
}

// Sizes are shown in steps of 1024, so 5 * kMiB reads as exactly 5.0 MB.
constexpr std::uint64_t kMiB = 1024 * 1024;

// Speed comes from the bytes gained over time: 512 bytes in 500 ms read as 1.0 KB a second, while
// a span of 100 ms is too short and shows nothing. Percent is capped, so 3000 of 2000 bytes gives
// 100 although the sizes show 2.9 KB / 2.0 KB. A failed or cancelled download drops its size text
// but keeps its percentage, as in CutConnection with 1024 of 2048 bytes. A finished one is at 100
// even if no data was reported. The first end state holds: later data, a finish or a new start
// change nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadListSteps,
    testing::Values(Case{"NewWaitsForItsPlace",
                         {},
                         DownloadState::kChoosing,
                         "http://127.0.0.1/f.bin",
                         "等待选择保存位置",
                         "",
                         "",
                         std::nullopt,
                         1},
                    Case{"NamedBeforeItsPlaceShowsTheName",
                         {Named("报告.pdf")},
                         DownloadState::kChoosing,
                         "报告.pdf",
                         "等待选择保存位置",
                         "",
                         "",
                         std::nullopt,
                         1},
                    Case{"DeclinedBeforeItsPlaceKeepsTheName",
                         {Named("报告.pdf"), kUserCancel},
                         DownloadState::kCancelled,
                         "报告.pdf",
                         "已取消",
                         "",
                         "",
                         std::nullopt,
                         0},
                    Case{"NamedAfterTheEndChangesNothing",
                         {kUserCancel, Named("报告.pdf")},
                         DownloadState::kCancelled,
                         "http://127.0.0.1/f.bin",
                         "已取消",
                         "",
                         "",
                         std::nullopt,
                         0},
                    Case{"StartedShowsItsName",
                         {Start("/d/报告.pdf")},
                         DownloadState::kRunning,
                         "报告.pdf",
                         "正在下载",
                         "",
                         "",
                         std::nullopt,
                         1},
                    Case{"DataOfAKnownSize",
                         {Start("/d/f.bin"), Data(0, 5 * kMiB, 0), Data(kMiB, 5 * kMiB, 1000)},
                         DownloadState::kRunning,
                         "f.bin",
                         "正在下载",
                         "1.0 MB / 5.0 MB",
                         "1.0 MB/秒",
                         20,
                         1},
                    Case{"SpeedWaitsForAFullSpan",
                         {Start("/d/f.bin"), Data(0, 2048, 0), Data(1024, 2048, 100)},
                         DownloadState::kRunning,
                         "f.bin",
                         "正在下载",
                         "1.0 KB / 2.0 KB",
                         "",
                         50,
                         1},
                    Case{"UnknownSize",
                         {Start("/d/f.bin"), Data(0, 0, 0), Data(512, 0, 500)},
                         DownloadState::kRunning,
                         "f.bin",
                         "正在下载",
                         "512 字节",
                         "1.0 KB/秒",
                         std::nullopt,
                         1},
                    Case{"MoreThanAnnouncedStaysAtFull",
                         {Start("/d/f.bin"), Data(3000, 2000, 0)},
                         DownloadState::kRunning,
                         "f.bin",
                         "正在下载",
                         "2.9 KB / 2.0 KB",
                         "",
                         100,
                         1},
                    Case{"DoneUnderTheNameItGot",
                         {Start("/d/f.bin"), Data(2048, 2048, 0), Finish("/d/f (1).bin")},
                         DownloadState::kDone,
                         "f (1).bin",
                         "已完成",
                         "2.0 KB",
                         "",
                         100,
                         0},
                    Case{"ZeroBytesDone",
                         {Start("/d/empty"), Finish("/d/empty")},
                         DownloadState::kDone,
                         "empty",
                         "已完成",
                         "0 字节",
                         "",
                         100,
                         0},
                    Case{
                        "CutConnection",
                        {Start("/d/f.bin"), Data(1024, 2048, 0), Fail(browser::kFailureConnection)},
                        DownloadState::kFailed,
                        "f.bin",
                        "失败：连接在数据全部到达前中断",
                        "",
                        "",
                        50,
                        0},
                    Case{"FailedBeforeAName",
                         {Fail(browser::kFailureNoName)},
                         DownloadState::kFailed,
                         "http://127.0.0.1/f.bin",
                         "失败：下载文件夹中没有可用的文件名",
                         "",
                         "",
                         std::nullopt,
                         0},
                    Case{"DeclinedPlace",
                         {kCancelled},
                         DownloadState::kCancelled,
                         "http://127.0.0.1/f.bin",
                         "已取消",
                         "",
                         "",
                         std::nullopt,
                         0},
                    Case{"UserCancelWhileRunning",
                         {Start("/d/f.bin"), Data(10, 20, 0), kUserCancel},
                         DownloadState::kCancelled,
                         "f.bin",
                         "已取消",
                         "",
                         "",
                         50,
                         0},
                    Case{"NothingAfterTheEnd",
                         {Start("/d/f.bin"), Fail(browser::kFailureDiskFull), Data(20, 20, 9),
                          Finish("/d/f.bin"), kCancelled, Start("/d/g.bin")},
                         DownloadState::kFailed,
                         "f.bin",
                         "失败：磁盘空间不足",
                         "",
                         "",
                         std::nullopt,
                         0},
                    Case{"NoDataBeforeTheStart",
                         {Data(20, 20, 0), Finish("/d/f.bin")},
                         DownloadState::kChoosing,
                         "http://127.0.0.1/f.bin",
                         "等待选择保存位置",
                         "",
                         "",
                         std::nullopt,
                         1},
                    Case{"SecondStartIgnored",
                         {Start("/d/a"), Start("/d/b")},
                         DownloadState::kRunning,
                         "a",
                         "正在下载",
                         "",
                         "",
                         std::nullopt,
                         1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

TEST(DownloadListTest, ListenersHearEveryChangeOfTheirDownload) {
    DownloadList list;
    std::vector<int> heard;
    // Only the id is passed on, so a listener that needs details has to look the download up in
    // the list.
    const int token = list.Subscribe([&](int id) { heard.push_back(id); });
    // No stop function is given, since nothing in this test cancels.
    const int first = list.Add("u1", nullptr);
    const int second = list.Add("u2", nullptr);
    list.Started(second, "/d/b");
    list.Progress(first, 1, 2, 0);  // not started: no change
    list.Unsubscribe(token);
    list.Finished(second, "/d/b");
    // Adding counts as a change, which gives first and second; the start of the second gives the
    // last entry. The finish comes after Unsubscribe and is not heard.
    EXPECT_EQ(heard, (std::vector{first, second, second}));
}

TEST(DownloadListTest, CancelAllStopsEveryDownloadStillGoing) {
    DownloadList list;
    std::vector<int> stopped;
    for (int n = 1; n <= 3; ++n) {
        // n equals the id that Add gives out, because the list is new and ids count from 1.
        list.Add("u", [&list, &stopped, n](bool atExit) {
            EXPECT_TRUE(atExit);
            stopped.push_back(n);
            // The report comes while CancelAll is going through its downloads, so its walk must
            // stand up to items changing state.
            list.Cancelled(n);
        });
    }
    // Download 1 is left waiting for its place, 2 is running and 3 is done, so one call meets all
    // three situations.
    list.Started(2, "/d/b");
    list.Started(3, "/d/c");
    list.Finished(3, "/d/c");
    EXPECT_EQ(list.RunningCount(), 2u);
    list.CancelAll();
    // The waiting download is stopped too, in order of id, and the finished one is not asked.
    EXPECT_EQ(stopped, (std::vector{1, 2}));
    EXPECT_EQ(list.RunningCount(), 0u);
    // A finished download keeps its state and stays in the list; an id that was never given out
    // finds nothing.
    EXPECT_EQ(list.Find(3)->state, DownloadState::kDone);
    EXPECT_EQ(list.Find(4), nullptr);
}

TEST(DownloadListTest, WithoutAChooserTheProposedNameIsTaken) {
    DownloadList list;
    std::optional<std::string> answered;
    list.Choose(1, "/d", "f.bin", [&](std::optional<std::string> path) { answered = path; });
    // The answer arrives inside the call to Choose, as nothing has to be asked, and joins folder
    // and name with a slash.
    EXPECT_EQ(answered, "/d/f.bin");
    list.SetChooser([](int, const std::string&, const std::string&, DownloadList::Answer answer) {
        // No path means that the user declined to pick a place.
        answer(std::nullopt);
    });
    // answered still holds the path from before, so finding it empty proves that the chooser was
    // asked and its refusal passed on.
    list.Choose(1, "/d", "f.bin", [&](std::optional<std::string> path) { answered = path; });
    EXPECT_EQ(answered, std::nullopt);
}

TEST(DownloadListTest, TextsOfSizesAndCounts) {
    // The unit changes at 1024, so 1023 stays in bytes and 1536 becomes 1.5 KB. Plain bytes carry
    // no decimal. TB is the largest unit, so 2048 TB is not turned into anything bigger.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } sizes[] = {{0, "0 字节"},
                 {1023, "1023 字节"},
                 {1024, "1.0 KB"},
                 {1536, "1.5 KB"},
                 {5 * kMiB, "5.0 MB"},
                 {3ull * 1024 * kMiB, "3.0 GB"},
                 {5ull * 1024 * 1024 * kMiB, "5.0 TB"},
                 {2048ull * 1024 * 1024 * kMiB, "2048.0 TB"}};
    for (const auto& size : sizes) {
        EXPECT_EQ(browser::SizeText(size.bytes), size.text) << size.bytes;
    }
    // With nothing running the text is empty instead of naming a count of 0.
    EXPECT_EQ(browser::RunningCountText(0), "");
    EXPECT_EQ(browser::RunningCountText(1), "正在下载 1 个文件");
    EXPECT_EQ(browser::RunningCountText(2), "正在下载 2 个文件");
}

}  // namespace
