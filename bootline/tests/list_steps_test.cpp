/*
 * Runs ListSteps against a fake host and a sandboxed disk, from reading a resource list to putting
 * the received files in place. A test writes lists and local files with Put, and AnalyseList,
 * DiffLists or one of the Step calls turns their differences into a queue. The check and download
 * calls then fetch that queue from what the test stored in the host's `served` map, so the map has
 * to be filled first. Results are read back from the queue, from the host's records of requests,
 * log lines and warnings, and from the files on disk.
 */
#include "install/list_steps.h"

#include <gtest/gtest.h>

#include "fake_install_host.h"
#include "sandbox.h"
#include "winport/os/clock.h"
#include "winport/os/path.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

using Request = testing::FakeInstallHost::Request;

// Builds one list line in fixed columns: the path padded to 64 characters, the CRC text, the size
// right-aligned in 12, then CR LF. "a.dat" holding "a" gives 5 characters and 59 blanks, the CRC
// text, then 11 blanks and "1". The explicit length in `%-64.*s` is needed because a string_view
// need not end in a zero byte.
std::string Line(std::string_view path, std::string_view content) {
  return winport::Format("%-64.*s%s%12zu\r\n", static_cast<int>(path.size()), path.data(),
                         CrcText(PaddedCrc32(content)).c_str(), content.size());
}

// Gives each test a fresh host, a ListSteps bound to it and a manual clock, so no queue, log or
// request carries over from one test to the next.
class ListStepsTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    // The base class prepares the sandbox first. SetClock hands back the clock it displaces, which
    // TearDown needs in order to undo the change.
    SandboxTest::SetUp();
    previous_clock_ = winport::SetClock(std::make_shared<winport::ManualClock>());
  }
  void TearDown() override { winport::SetClock(previous_clock_); }

  // Writes a file by its list path.
  void Put(std::string_view list_path, std::string_view bytes) {
    // Goes through the same path resolution as the lists, so "vqcommon/..." lands in the common
    // folder and a plain name in the program folder. A refused path fails the test, but the ASSERT
    // leaves just this helper and the caller runs on.
    const std::optional<ListPlace> place = ResolveListPath(list_path, host_.folders);
    ASSERT_TRUE(place);
    ASSERT_TRUE(winport::WriteFileAtomically(place->full, bytes, winport::FileMode::kShared).ok());
  }
  // Gives nullopt for a file that cannot be read, which is how the tests check that one is gone.
  // The path itself must resolve, because the result of ResolveListPath is used without a check.
  std::optional<std::string> Get(std::string_view list_path) {
    const auto content = winport::ReadWholeFile(ResolveListPath(list_path, host_.folders)->full);
    if (!content.ok()) return std::nullopt;
    return *content;
  }
  // Keeps the queue's order, so comparing with a vector also checks the order in which the files
  // were queued.
  std::vector<std::string> QueuedPaths() {
    std::vector<std::string> paths;
    for (const CLocalFileInfo& file : steps_.queue().files()) paths.push_back(file.path);
    return paths;
  }

  testing::FakeInstallHost host_;
  // Declared after host_ because it is constructed from it and must be destroyed before it.
  ListSteps steps_{host_};
  std::shared_ptr<winport::Clock> previous_clock_;
};

TEST_F(ListStepsTest, AnalysisQueuesExactlyWhatDiffersFromTheLocalFolder) {
  Put("same.dat", "current");
  // Old and new content are both 7 bytes long, so the CRC alone reveals the change. For size.dat
  // the lengths differ as well, 3 against 5.
  Put("crc.dat", "old!!!!");
  Put("size.dat", "old");
  Put("screen/a.vqs", "screen");
  ASSERT_TRUE(winport::CreateFolders("C:\\Quillon\\Bin\\folder").ok());
  // Mixes lines that queue a file with lines that must not: a comment, a row of 83 x's, an
  // unchanged file, the name of an existing folder, a path that climbs out, a list file, a second
  // spelling of screen/a.vqs in capitals and a repeat of missing.dat.
  Put("$initrsc.lst", "; a comment line\r\n" + Line("same.dat", "current") + Line("crc.dat", "new!!!!") +
                          std::string(83, 'x') + "\r\n" + Line("size.dat", "newer") + Line("missing.dat", "m") +
                          Line("folder", "f") + Line("vqcommon/skin/a.bmp", "bmp") +
                          Line("../evil.dat", "e") + Line("commrsc.lst", "c") + Line("Screen/A.VQS", "screen") +
                          Line("missing.dat", "m") + Line("velcorcheck/x.exe", "x"));

  ASSERT_TRUE(steps_.AnalyseList("$initrsc.lst"));

  // The queue follows the list's order, and missing.dat appears once although it is listed twice.
  EXPECT_EQ(QueuedPaths(), (std::vector<std::string>{"crc.dat", "size.dat", "missing.dat", "vqcommon/skin/a.bmp",
                                                     "velcorcheck/x.exe"}));
  // The queued CRC is the one from the list, not that of the local file, since the download is
  // checked against it later.
  EXPECT_EQ(steps_.queue().files()[0].crc, CrcText(PaddedCrc32("new!!!!")));
  EXPECT_TRUE(steps_.common_update());
  EXPECT_TRUE(steps_.module_update());
  EXPECT_EQ(host_.log, std::vector<std::string>{"Refused list path [../evil.dat]"});
}

// The local content equals the listed content, so the failed read is the one thing that can queue
// the file: what cannot be compared is fetched again.
TEST_F(ListStepsTest, AnUnreadableFileIsQueuedAndLogged) {
  Put("locked.dat", "current");
  Put("$initrsc.lst", Line("locked.dat", "current"));
  auto files = std::make_shared<winport::testing::FaultyFileSystem>();
  winport::testing::ScopedFileSystem scoped(files);
  // The file system below the path mapping sees host paths, hence MapPath. The mixed separators
  // are those ListSteps itself produces when it joins folder and list path, as the log line shows.
  files->MakeUnreadable(winport::MapPath("C:\\Quillon\\Bin/locked.dat"));
  ASSERT_TRUE(steps_.AnalyseList("$initrsc.lst"));
  EXPECT_EQ(QueuedPaths(), std::vector<std::string>{"locked.dat"});
  EXPECT_EQ(host_.log, (std::vector<std::string>{"CLocalFileList::AddLocalFileinfo : FILE EXCEPTION => 13",
                                                 "FilePath = C:\\Quillon\\Bin/locked.dat"}));
}

// With a restart count of 1 the launcher is still queued, under its lower-case name. With 2 it is
// left out while tool.exe stays, so the launcher is not fetched over and over when replacing it
// did not work.
TEST_F(ListStepsTest, TheLauncherIsLeftToTheUpdaterAfterARestart) {
  Put("bootline.exe", "old launcher");
  Put("$initrsc.lst", Line("Bootline.exe", "new launcher") + Line("tool.exe", "tool"));
  for (const int restarts : {1, 2}) {
    // Both rounds share one ListSteps, so without this the first round's entries would still be in
    // the queue and bootline.exe would appear in the second.
    steps_.queue().RemoveAllFiles();
    steps_.set_restart_count(restarts);
    ASSERT_TRUE(steps_.AnalyseList("$initrsc.lst"));
    const std::vector<std::string> expected =
        restarts == 1 ? std::vector<std::string>{"bootline.exe", "tool.exe"} : std::vector<std::string>{"tool.exe"};
    EXPECT_EQ(QueuedPaths(), expected);
  }
}

// DiffLists compares the old list with the new one, not with the disk: kept.dat has equal CRC
// texts and is skipped, changed.dat differs between the lists and is queued, new.dat has no old
// line and is queued.
TEST_F(ListStepsTest, ListComparisonLooksAtCrcTextsOnly) {
  Put("kept.dat", "kept");
  Put("changed.dat", "current");  // already current on disk, queued all the same
  Put("allrsc.lst", Line("kept.dat", "kept") + Line("changed.dat", "old"));
  Put("$allrsc.lst", Line("kept.dat", "kept") + Line("changed.dat", "current") + Line("new.dat", "n"));
  ASSERT_TRUE(steps_.DiffLists("allrsc.lst", "$allrsc.lst", false));
  EXPECT_EQ(QueuedPaths(), (std::vector<std::string>{"changed.dat", "new.dat"}));
  EXPECT_EQ(steps_.queue().files()[0].crc, "");
  EXPECT_FALSE(steps_.module_update());

  // A new list that cannot be opened is a failure for both calls, unlike a missing old list, which
  // is handled below.
  EXPECT_FALSE(steps_.DiffLists("allrsc.lst", "$nothing.lst", false));
  EXPECT_EQ(host_.log, std::vector<std::string>{"C:\\Quillon\\Bin\\$nothing.lst Open Error."});
  EXPECT_FALSE(steps_.AnalyseList("$nothing.lst"));

  // Without an old list the new one is analysed against the files.
  steps_.queue().RemoveAllFiles();
  // imgrsc.lst does not exist, so the files decide. kept.dat and changed.dat match the new list on
  // disk, which leaves new.dat.
  ASSERT_TRUE(steps_.DiffLists("imgrsc.lst", "$allrsc.lst", false));
  EXPECT_EQ(QueuedPaths(), std::vector<std::string>{"new.dat"});
}

// A cancel is not an error: the call returns true with an empty queue, although a.dat is missing
// and would otherwise be queued. Callers therefore have to ask the host whether the user
// cancelled.
TEST_F(ListStepsTest, CancelStopsTheAnalysis) {
  Put("$initrsc.lst", Line("a.dat", "a"));
  host_.cancelled = true;
  EXPECT_TRUE(steps_.AnalyseList("$initrsc.lst"));
  EXPECT_TRUE(steps_.queue().empty());
}

TEST_F(ListStepsTest, AnalysisShowsItsProgress) {
  host_.progress_running = true;
  // A single entry takes the overall bar straight to 100. Its size of 1234 is shown with a
  // thousands separator, and the file name without its folder.
  Put("$initrsc.lst", Line("screen/a.vqs", std::string(1234, 'a')));
  ASSERT_TRUE(steps_.AnalyseList("$initrsc.lst"));
  EXPECT_EQ(host_.overall, std::vector<int>{100});
  EXPECT_EQ(host_.progress_texts[0], "1");
  EXPECT_EQ(host_.progress_texts[2], "1,234");
  EXPECT_EQ(host_.progress_texts[3], "a.vqs" + winport::cp949(u8" 파일 분석중 "));
  EXPECT_EQ(host_.pumps, 1);
}

// A download installs the queued files, replaces one in use once its program
// ended, logs nothing amiss, and the next run finds nothing to fetch.
TEST_F(ListStepsTest, DownloadInstallsAndTheNextRunFetchesNothing) {
  // The three files stand for the kinds treated differently after the download: a control ends up
  // in registrations(), a screen in user_screens(), a plain data file in neither.
  const std::string list = Line("bin/a.ocx", "control") + Line("screen/s.vqs", "screen") + Line("vq.dat", "data");
  Put("bin/a.ocx", "old control");
  host_.served["initrsc.lst"] = {{"$initrsc.lst", list}};
  host_.served["bin/a.ocx"] = {{"bin/a.ocx", "control"}};
  host_.served["screen/s.vqs"] = {{"screen/s.vqs", "screen"}};
  host_.served["vq.dat"] = {{"vq.dat", "data"}};
  // VQRun holds the control, so the file can be replaced only after that program has ended. The
  // `ended` record shows that this happened before VerifyDownloads.
  host_.holders["bin/a.ocx"] = "VQRun";
  host_.running = {"VQRun"};

  // The order matters: StepInitList receives the list and fills the queue, CheckInUse1 clears the
  // way for it, and VerifyDownloads checks what arrived and puts it in place.
  ASSERT_TRUE(steps_.StepInitList());
  ASSERT_TRUE(steps_.CheckInUse1());
  EXPECT_EQ(host_.ended, std::vector<std::string>{"VQRun"});
  EXPECT_TRUE(steps_.VerifyDownloads());
  EXPECT_EQ(Get("bin/a.ocx"), "control");
  EXPECT_EQ(Get("vq.dat"), "data");
  EXPECT_EQ(steps_.registrations(), std::vector<std::string>{"bin/a.ocx"});
  EXPECT_EQ(steps_.user_screens(), std::vector<std::string>{"screen/s.vqs"});
  EXPECT_EQ(host_.requests, (std::vector<Request>{{"initrsc.lst", 0, -1}, {"bin/a.ocx", 0, -1},
                                                  {"screen/s.vqs", 0, -1}, {"vq.dat", 0, -1}}));
  EXPECT_EQ(host_.status.back(), "vq.dat" + winport::cp949(u8" 파일 수신중 "));

  // A new object starts without the first run's queue, so the empty queue at the end comes from
  // the files on disk. The list itself is requested again on each run.
  ListSteps next(host_);
  host_.requests.clear();
  ASSERT_TRUE(next.StepInitList());
  ASSERT_TRUE(next.CheckInUse1());
  EXPECT_TRUE(next.queue().empty());
  EXPECT_EQ(host_.requests, (std::vector<Request>{{"initrsc.lst", 0, -1}}));
}

TEST_F(ListStepsTest, AMismatchingFileIsRefusedAndFetchedAgain) {
  const std::string list = Line("bin/a.ocx", "control") + Line("vq.dat", "data") + Line("gone.dat", "g") +
                           Line("tool.exe", "new tool");
  Put("$initrsc.lst", list);
  Put("tool.exe", "old tool");
  Put("bin/a.ocx", "old ctrl");
  // Arrives with content that does not match the CRC in the list, while gone.dat is not served at
  // all. Both must count as failed without holding up vq.dat and tool.exe.
  host_.served["bin/a.ocx"] = {{"bin/a.ocx", "tampered"}};
  host_.served["vq.dat"] = {{"vq.dat", "data"}};
  // The launcher's own files arrive as "_" copies beside the old ones.
  host_.served["tool.exe"] = {{"_tool.exe", "new tool"}};
  ASSERT_TRUE(steps_.AnalyseList("$initrsc.lst"));
  // The -1 is passed on as the last field of each request and means no file number; ProgressMode
  // below shows the numbered form.
  steps_.DownloadQueuedFiles(-1);

  // One bad file makes the result false, yet the good ones are installed all the same.
  EXPECT_FALSE(steps_.VerifyDownloads());
  EXPECT_EQ(Get("bin/a.ocx"), "old ctrl") << "the installed copy stays";
  EXPECT_EQ(Get("vq.dat"), "data");
  EXPECT_EQ(Get("tool.exe"), "old tool");
  EXPECT_EQ(Get("_tool.exe"), "new tool");
  EXPECT_EQ(steps_.registrations(), std::vector<std::string>{"tool.exe"});
  // A file the unzip never produced counts as a failure too.
  const std::vector<std::string> refused = {
      "File check failed [bin/a.ocx] CRC[" + CrcText(PaddedCrc32("control")) + "]",
      "File check failed [gone.dat] CRC[" + CrcText(PaddedCrc32("g")) + "]"};
  EXPECT_EQ(host_.log, refused);
  ListSteps next(host_);
  ASSERT_TRUE(next.AnalyseList("$initrsc.lst"));
  // Three remain: bin/a.ocx was refused, gone.dat is still missing, and tool.exe still has its old
  // content because the new one waits in _tool.exe.
  EXPECT_EQ(next.queue().files().size(), 3u);
}

// 61 letters and ".dt" make 64 characters, which just fill the list's path column, while the name
// with ".zip" has 65. Since the file is never requested it does not count as a failed download;
// otherwise each later start would keep the old lists because of it.
TEST_F(ListStepsTest, APathTooLongToRequestIsLoggedOnceAndDoesNotHoldTheListsBack) {
  const std::string long_path = std::string(61, 'l') + ".dt";  // its zip name passes the request's field
  Put("$initrsc.lst", Line(long_path, "x") + Line("vq.dat", "data"));
  host_.served["vq.dat"] = {{"vq.dat", "data"}};
  ASSERT_TRUE(steps_.AnalyseList("$initrsc.lst"));
  steps_.DownloadQueuedFiles(-1);

  EXPECT_TRUE(steps_.VerifyDownloads()) << "the lists are replaced";
  EXPECT_EQ(host_.requests, (std::vector<Request>{{"vq.dat", 0, -1}}));
  EXPECT_EQ(host_.log, std::vector<std::string>{"File name too long for a request [" + long_path + "]"});
}

TEST_F(ListStepsTest, ProgressModeNumbersTheFilesAndEndsWithTheLast) {
  Put("$initrsc.lst", Line("only4u/kim/u.vqs", "u") + Line("lib.dll", "l"));
  ASSERT_TRUE(steps_.AnalyseList("$initrsc.lst"));
  // An error left from earlier must not spoil this download, so CheckInUse2 has to clear the flag.
  host_.zip_error = true;
  ASSERT_TRUE(steps_.CheckInUse2());
  EXPECT_FALSE(host_.zip_error);
  // Files are numbered from 0 in the requests but from 1 in the counters shown to the user:
  // lib.dll is number 1 in its request and "2 of 2" on display.
  EXPECT_EQ(host_.requests, (std::vector<Request>{{"only4u/kim/u.vqs", 2, 0}, {"lib.dll", 0, 1}}));
  EXPECT_EQ(host_.counters, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(host_.progress_texts[3], "lib.dll" + winport::cp949(u8" 파일 수신중 "));
}

TEST_F(ListStepsTest, UpdatesAreRefusedWhileTheirProgramsRun) {
  const std::string stem = winport::cp949(u8"버전처리를 받으시려면 현재 실행 중인\n");
  struct Case {
    std::set<std::string> running;
    const char* list_line;
    int check;
    std::string message_start;
  };
  // The first check refuses bin/a.dll when VQComms and VQRun both run; the second refuses it with
  // VQRun alone. VQMini blocks a file below vqcommon/ in either check.
  const Case cases[] = {
      {{"VQComms", "VQRun"}, "bin/a.dll", 1, winport::cp949(u8"Quillon이 실행중인 상태에서 \n버전처리를 받을 수 없습니다.(1)")},
      {{"VQBuilder"}, "bin/a.dll", 1, winport::cp949(u8"Quillon Builder가 실행중인")},
      {{"VQMini"}, "vqcommon/a.dat", 1, winport::cp949(u8"Linnet가 실행중인")},
      {{"VQRun"}, "bin/a.dll", 2, winport::cp949(u8"Quillon이 실행중인 상태에서 \n버전처리를 받을 수 없습니다.(2)")},
      {{"VQMini"}, "vqcommon/a.dat", 2, winport::cp949(u8"Linnet가 실행중인")},
  };
  for (const Case& c : cases) {
    // Each case needs its own host and steps, since warnings and the queue would otherwise add up.
    // The list is written again too, because a refusal removes it.
    testing::FakeInstallHost host;
    host.running = c.running;
    ListSteps steps(host);
    Put("$initrsc.lst", Line(c.list_line, "x"));
    ASSERT_TRUE(steps.AnalyseList("$initrsc.lst"));
    EXPECT_FALSE(c.check == 1 ? steps.CheckInUse1() : steps.CheckInUse2()) << c.message_start;
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_TRUE(host.warnings[0].starts_with(c.message_start)) << c.message_start;
    EXPECT_NE(host.warnings[0].find(stem), std::string::npos);
    EXPECT_TRUE(host.requests.empty());
    // With the received list gone, the next start has to fetch and analyse it again, so a refused
    // update is not forgotten.
    EXPECT_FALSE(winport::IsFile("C:\\Quillon\\Bin\\$initrsc.lst"));
  }
}

// The same two programs that block bin/a.dll above do not block a.dat. The update goes ahead, and
// the log keeps the names and CRCs of what was changed under a running program.
TEST_F(ListStepsTest, TheQueueIsLoggedWhenTheMainProgramRuns) {
  Put("$initrsc.lst", Line("a.dat", "a"));
  host_.running = {"VQComms", "VQRun"};
  ASSERT_TRUE(steps_.AnalyseList("$initrsc.lst"));
  ASSERT_TRUE(steps_.CheckInUse1());
  EXPECT_EQ(host_.log, (std::vector<std::string>{
                           winport::cp949(u8"===== Quillon 실행중 버젼처리된 파일 List(1) Begin===="),
                           "FName[a.dat] CRC[" + CrcText(PaddedCrc32("a")) + "]",
                           winport::cp949(u8"===== Quillon 실행중 버젼처리된 파일 List(1) END====")}));
}

TEST_F(ListStepsTest, TheUserListIsReplacedOnlyWithTheOthers) {
  // The old and new list differ in the CRC of a.vqs, which queues that file. The new list arrives
  // with a leading "_" and so does not overwrite the old one.
  Put("only4u/kim/only4u_kim.lst", Line("only4u/kim/a.vqs", "old"));
  host_.served["only4u/kim/only4u_kim.lst"] = {{"only4u/kim/_only4u_kim.lst", Line("only4u/kim/a.vqs", "new")}};
  steps_.StepUserList("kim");
  EXPECT_EQ(host_.requests, (std::vector<Request>{{"only4u/kim/only4u_kim.lst", 3, -1}}));
  EXPECT_EQ(QueuedPaths(), std::vector<std::string>{"only4u/kim/a.vqs"});
  EXPECT_EQ(host_.progress_starts, 1);
  // The old list stays until ReplaceUserList. If the run stopped before that, the next comparison
  // would find the same difference again.
  EXPECT_EQ(Get("only4u/kim/only4u_kim.lst"), Line("only4u/kim/a.vqs", "old"));
  steps_.ReplaceUserList();
  EXPECT_EQ(Get("only4u/kim/only4u_kim.lst"), Line("only4u/kim/a.vqs", "new"));
  EXPECT_EQ(Get("only4u/kim/_only4u_kim.lst"), std::nullopt);

  // The id becomes part of a path, so one with "../" is refused before any request: the count
  // stays at the 1 from the call above.
  steps_.StepUserList("../kim");
  EXPECT_EQ(host_.requests.size(), 1u);
  EXPECT_EQ(host_.log, std::vector<std::string>{"Refused user list id [../kim]"});
}

TEST_F(ListStepsTest, ReceivedListsReplaceTheirOldCopies) {
  Put("$commrsc.lst", "new");
  Put("vqcommon/commrsc.lst", "old");
  // With true the list goes to the common folder, with false to the program folder. The received
  // copy is moved, not copied, so no stale one is left for the next run.
  steps_.ReplaceListFile("$commrsc.lst", "commrsc.lst", true);
  EXPECT_EQ(Get("vqcommon/commrsc.lst"), "new");
  EXPECT_EQ(Get("$commrsc.lst"), std::nullopt);
  // Nothing received: the old list stays.
  Put("mst.lst", "kept");
  steps_.ReplaceListFile("_mst.lst", "mst.lst", false);
  EXPECT_EQ(Get("mst.lst"), "kept");
}

}  // namespace
}  // namespace bootline
