// A download slot's worker against the local test server: marks, size limits, stored
// files, failures, and a release that makes the worker discard what it finds.
#include "crawl/download_slot.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "common/write_faults.h"
#include "model/url_queue.h"
#include "settings/language_table.h"
#include "support/recording_user_interface.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"
#include "support/test_paths.h"

namespace korvex::crawl {
namespace {

using test::Stall;
using test::TestRoute;

class DownloadSlotTest : public ::testing::Test {
 protected:
  DownloadSlotTest() {
    m_context.queue = &m_queue;
    m_context.ui = &m_ui;
    m_context.projectFolder = m_folder.path();
    m_context.texts = {"requesting", "failed", "refused", "get failed", " B/s", "timed out", "disk limit", "cannot write:",
                       "certificate refused:", "(accept it)"};
  }

  // Queues `path` as the crawl would and hands it to the slot; returns the address.
  std::string handOut(DownloadSlot& slot, const std::string& path, std::int32_t minKB = 0, std::int32_t maxKB = 0) {
    std::string address = m_server.url(path);
    EXPECT_TRUE(m_queue.append(address, true));
    m_queue.markFirst(address, model::kFetching);
    slot.handOut(m_context, address, analysis::ToFileAddress(address), minKB, maxKB);
    return address;
  }
  // Where the mirror keeps the file of a server path.
  std::string mirrorFile(const std::string& path) const {
    return m_folder.path() + "/127.0.0.1_" + std::to_string(m_server.port()) + path;
  }
  model::UrlStatus markOf(const std::string& address) const { return m_queue.mark(*m_queue.find(address)); }
  std::string stateCell(const DownloadSlot& slot) {
    m_ui.runPostedTasks();
    return m_ui.streamCell(slot.number() - 1, StreamColumn::State);
  }

  test::TempFolder m_folder;
  test::TestHttpServer m_server;
  test::RecordingUserInterface m_ui;
  model::UrlQueue m_queue;
  SlotContext m_context;
};

TEST_F(DownloadSlotTest, NewDocumentIsFetchedIntoTheMirror) {
  const std::string body(3000, 'a');
  m_server.addRoute({.path = "/dir/doc.htm", .body = body});
  DownloadSlot slot(3);
  std::string address = handOut(slot, "/dir/doc.htm");
  EXPECT_TRUE(slot.busy());
  slot.waitForWorkers();

  auto record = slot.record();
  ASSERT_TRUE(record->finished.load());
  EXPECT_TRUE(slot.busy());  // until the dispatcher collects it
  EXPECT_EQ(record->outcome, SlotOutcome::OutcomeNew);
  EXPECT_FALSE(record->sizeRejected);
  EXPECT_EQ(record->storedSize, 3000);
  EXPECT_EQ(record->filePath, mirrorFile("/dir/doc.htm"));
  EXPECT_EQ(m_folder.read("127.0.0.1_" + std::to_string(m_server.port()) + "/dir/doc.htm"), body);
  EXPECT_EQ(markOf(address), model::kFetching);  // marking "#" is the dispatcher's
  EXPECT_EQ(m_queue.counters().bytesReceived, 3000);
  EXPECT_EQ(m_queue.counters().toFetchCount, 1);  // the dispatcher counts it off when it hands it out

  m_ui.runPostedTasks();
  EXPECT_EQ(m_ui.streamCell(2, StreamColumn::Address), address);
  EXPECT_EQ(m_ui.streamCell(2, StreamColumn::State), "requesting");
  EXPECT_EQ(m_ui.streamProgress(2), 0);  // reset when the transfer ended

  auto requests = m_server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "HEAD");
  EXPECT_EQ(requests[1].method, "GET");
  slot.collected();
  EXPECT_FALSE(slot.busy());
}

TEST_F(DownloadSlotTest, SizeLimitsOfTheFileType) {
  m_server.addRoute({.path = "/sized.htm", .body = std::string(3000, 's')});
  m_server.addRoute({.path = "/open.htm", .body = std::string(3000, 'o'), .omitContentLength = true});
  struct Case {
    const char* path;
    std::int32_t minKB, maxKB;
    bool refused;
  };
  const Case cases[] = {
      {"/sized.htm", 0, 0, false}, {"/sized.htm", 0, 3, false}, {"/sized.htm", 0, 2, true},
      {"/sized.htm", 3, 0, true},  {"/sized.htm", 2, 3, false}, {"/open.htm", 0, 1, false},
      {"/open.htm", 1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " min " + std::to_string(c.minKB) + " max " + std::to_string(c.maxKB));
    ::unlink(mirrorFile(c.path).c_str());
    DownloadSlot slot(1);
    handOut(slot, c.path, c.minKB, c.maxKB);
    slot.waitForWorkers();
    auto record = slot.record();
    ASSERT_TRUE(record->finished.load());
    EXPECT_EQ(record->sizeRejected, c.refused);
    EXPECT_EQ(stateCell(slot), c.refused ? "refused" : "requesting");
    EXPECT_EQ(record->storedSize, c.refused ? 0 : 3000);
  }
}

TEST_F(DownloadSlotTest, StoredFileIsKeptOrUpdated) {
  m_server.addRoute({.path = "/same.htm", .body = std::string(5000, 'n')});
  m_server.addRoute({.path = "/grown.htm", .body = std::string(6000, 'n')});
  m_server.addRoute({.path = "/open.htm", .body = std::string(6000, 'n'), .omitContentLength = true});
  struct Case {
    const char* path;
    bool updateFiles;
    bool listed;  // on the on-disk list
    SlotOutcome outcome;
    std::size_t storedAfter;
  };
  const Case cases[] = {
      {"/same.htm", true, true, SlotOutcome::OutcomePresent, 5000},
      {"/grown.htm", true, true, SlotOutcome::OutcomeUpdated, 6000},
      {"/open.htm", true, true, SlotOutcome::OutcomePresent, 5000},
      {"/grown.htm", false, true, SlotOutcome::OutcomePresent, 5000},
      {"/grown.htm", true, false, SlotOutcome::OutcomeNew, 6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.updateFiles ? " update" : "") + (c.listed ? " listed" : ""));
    std::string host = "127.0.0.1_" + std::to_string(m_server.port());
    m_folder.write(host + c.path, std::string(5000, 'o'));
    m_queue.reset();
    if (c.listed) {
      ASSERT_TRUE(m_queue.addOnDisk(m_server.url(c.path)));
    }
    m_context.updateFiles = c.updateFiles;
    DownloadSlot slot(1);
    handOut(slot, c.path);
    slot.waitForWorkers();
    auto record = slot.record();
    ASSERT_TRUE(record->finished.load());
    EXPECT_EQ(record->outcome, c.outcome);
    EXPECT_EQ(m_folder.read(host + c.path).size(), c.storedAfter);
  }
}

TEST_F(DownloadSlotTest, FailuresMarkTheEntryAndFreeTheSlot) {
  m_server.addRoute({.path = "/moved.htm", .body = "here", .headRedirectTo = "/target.htm"});
  m_server.addRoute({.path = "/target.htm", .body = "target"});
  m_server.addRoute({.path = "/gone.htm", .status = 404, .body = "no"});
  m_server.addRoute({.path = "/blocked/doc.htm", .body = "cannot be stored"});
  // A file where the folder of /blocked/ should be: the document cannot be created.
  m_folder.write("127.0.0.1_" + std::to_string(m_server.port()) + "/blocked", "a file");

  struct Case {
    const char* path;
    const char* state;
    std::size_t requests;
  };
  const Case cases[] = {
      {"/moved.htm", "failed", 2},        // HEAD, then the HEAD of the target it led to
      {"/gone.htm", "failed", 1},
      {"/blocked/doc.htm", "get failed", 1},  // nothing is requested for a file that cannot be made
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    DownloadSlot slot(2);
    std::size_t before = m_server.requests().size();
    std::string address = handOut(slot, c.path);
    slot.waitForWorkers();
    EXPECT_FALSE(slot.busy());
    EXPECT_FALSE(slot.record()->finished.load());
    EXPECT_EQ(markOf(address), model::kFailed);
    EXPECT_EQ(stateCell(slot), c.state);
    auto requests = m_server.requests();
    EXPECT_EQ(requests.size() - before, c.requests);
    for (std::size_t i = before; i < requests.size(); ++i) EXPECT_EQ(requests[i].method, "HEAD");
  }
  EXPECT_TRUE(m_server.requestsFor("/moved.htm").size() == 1);
  EXPECT_EQ(m_queue.count(), 3);  // no redirect target joined the queue
}

TEST_F(DownloadSlotTest, ReleasedSlotDiscardsWhatItsWorkerFinds) {
  m_server.addRoute({.path = "/slow.htm", .body = std::string(4000, 'n'), .stall = Stall::BeforeFirstByte});
  m_server.addRoute({.path = "/next.htm", .body = "next"});
  std::string host = "127.0.0.1_" + std::to_string(m_server.port());
  m_folder.write(host + "/slow.htm", "partial from an earlier run");

  DownloadSlot slot(4);
  std::string address = handOut(slot, "/slow.htm");
  ASSERT_TRUE(m_server.waitForStalls(1));
  auto first = slot.record();
  EXPECT_NE(first->getStartSec.load(), -1.0);  // the GET waits for its first data

  slot.release();  // as the time-out does
  EXPECT_FALSE(slot.busy());
  slot.waitForWorkers();  // returns although the server still holds the response
  EXPECT_FALSE(first->finished.load());
  EXPECT_EQ(markOf(address), model::kFetching);  // the worker left the mark alone
  EXPECT_EQ(m_folder.read(host + "/slow.htm"), "partial from an earlier run");

  // The slot takes the next entry and its worker runs normally.
  std::string next = handOut(slot, "/next.htm");
  slot.waitForWorkers();
  EXPECT_NE(slot.record(), first);
  EXPECT_TRUE(slot.record()->finished.load());
  EXPECT_EQ(m_folder.read(host + "/next.htm"), "next");
}

TEST_F(DownloadSlotTest, RateIsTheRunsAverageAfterTheFirstReport) {
  // One byte, a pause, then one more: exactly two progress reports at ElapsedSec 5 (a
  // longer body may reach the client in any number of pieces, each one report).
  m_server.addRoute({.path = "/doc.htm", .body = "rr", .stall = Stall::AfterFirstBytes, .stallAfterBytes = 1});
  model::CrawlCounters counters;
  counters.elapsedSec = 5;
  counters.bytesReceived = 1998;  // from earlier transfers of the run
  m_queue.setCounters(counters);
  DownloadSlot slot(1);
  handOut(slot, "/doc.htm");
  // The second byte is sent only once the client has reported the first.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (m_queue.counters().bytesReceived < 1999 && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m_server.releaseStalls();
  slot.waitForWorkers();
  ASSERT_TRUE(slot.record()->finished.load());
  m_ui.runPostedTasks();
  // The first report finds the GET started this second (nothing shown) and clears the
  // start; the second divides the run's 2,000 bytes by ElapsedSec + 1.
  EXPECT_EQ(m_ui.panelHistory(5), std::vector<std::string>{"333 B/s"});
  EXPECT_EQ(m_queue.counters().bytesReceived, 2000);
  EXPECT_EQ(slot.record()->getStartSec.load(), -1.0);
}

// The fast road (one GET that decides on its own headers) against the HEAD + GET road:
// every case ends with the same record, mark, state text and stored file on both.
TEST_F(DownloadSlotTest, SingleRequestRoadGivesWhatHeadAndGetGive) {
  m_server.addRoute({.path = "/doc.htm", .body = std::string(3000, 'd')});
  m_server.addRoute({.path = "/open.htm", .body = std::string(3000, 'o'), .omitContentLength = true});
  m_server.addRoute({.path = "/empty.htm", .body = ""});
  m_server.addRoute({.path = "/gone.htm", .status = 404, .body = "no"});
  m_server.addRoute({.path = "/new/gone.htm", .status = 404, .body = "no"});
  m_server.addRoute({.path = "/new/doc.htm", .body = std::string(3000, 'd')});
  m_server.addRoute({.path = "/moved.htm", .status = 302, .headers = {{"Location", m_server.url("/doc.htm")}},
                     .body = "moved"});
  m_server.addRoute({.path = "/same.htm", .body = std::string(5000, 'n')});
  m_server.addRoute({.path = "/grown.htm", .body = std::string(6000, 'n')});
  m_server.addRoute({.path = "/blocked/doc.htm", .body = "cannot be stored"});
  const std::string host = "127.0.0.1_" + std::to_string(m_server.port());
  m_folder.write(host + "/blocked", "a file where the folder should be");

  struct Case {
    const char* path;
    std::int32_t minKB, maxKB;
    bool storedBefore;  // a stored file of 5,000 bytes on the on-disk list, files updated
    const char* mark;   // "" while the dispatcher has to collect (finished)
    const char* state;
    int storedBytes;    // -1: no file
    int headRequests;   // on the fast road
  };
  const Case cases[] = {
      {"/doc.htm", 0, 0, false, "", "requesting", 3000, 0},
      {"/doc.htm", 0, 3, false, "", "requesting", 3000, 0},
      {"/doc.htm", 0, 2, false, "", "refused", -1, 0},
      {"/doc.htm", 3, 0, false, "", "refused", -1, 0},
      {"/open.htm", 0, 1, false, "", "requesting", 3000, 0},
      {"/open.htm", 1, 0, false, "", "refused", -1, 0},
      {"/empty.htm", 0, 0, false, "", "requesting", 0, 0},
      {"/gone.htm", 0, 0, false, "-", "failed", -1, 0},
      {"/new/gone.htm", 0, 0, false, "-", "failed", -1, 0},
      {"/new/doc.htm", 0, 1, false, "", "refused", -1, 0},
      {"/moved.htm", 0, 0, false, "-", "failed", -1, 0},
      {"/blocked/doc.htm", 0, 0, false, "-", "get failed", -1, 1},
      {"/same.htm", 0, 0, true, "", "requesting", 5000, 1},
      {"/grown.htm", 0, 0, true, "", "requesting", 6000, 1},
  };
  auto observe = [&](const Case& c, bool single) {
    m_queue.reset();
    ::unlink(mirrorFile(c.path).c_str());
    if (c.storedBefore) {
      m_folder.write(host + c.path, std::string(5000, 'o'));
      EXPECT_TRUE(m_queue.addOnDisk(m_server.url(c.path)));
    }
    m_context.updateFiles = c.storedBefore;
    m_context.singleRequest = single;
    const std::size_t before = m_server.requests().size();
    DownloadSlot slot(5);
    std::string address = handOut(slot, c.path, c.minKB, c.maxKB);
    slot.waitForWorkers();
    auto record = slot.record();
    std::string seen = "finished " + std::to_string(record->finished.load()) + ", size refused " +
                       std::to_string(record->sizeRejected) + ", outcome " +
                       std::to_string(static_cast<int>(record->outcome)) + ", stored " +
                       std::to_string(record->storedSize) + ", busy " + std::to_string(slot.busy());
    const model::UrlStatus mark = markOf(address);
    EXPECT_EQ(mark == model::kFetching ? std::string() : std::string(1, static_cast<char>(mark)), c.mark);
    EXPECT_EQ(stateCell(slot), c.state);
    auto file = readWholeFile(mirrorFile(c.path));
    EXPECT_EQ(file.ok() ? static_cast<int>(file->size()) : -1, c.storedBytes);
    if (single) {
      int heads = 0;
      auto requests = m_server.requests();
      for (std::size_t i = before; i < requests.size(); ++i) heads += requests[i].method == "HEAD";
      EXPECT_EQ(heads, c.headRequests);
      EXPECT_LE(requests.size() - before, 2u);
    }
    return seen;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " min " + std::to_string(c.minKB) + " max " + std::to_string(c.maxKB) +
                 (c.storedBefore ? " stored" : ""));
    std::string twoRequests = observe(c, false);
    std::string oneRequest = observe(c, true);
    EXPECT_EQ(oneRequest, twoRequests);
  }
  // Neither road leaves a folder behind for documents that stored nothing.
  EXPECT_FALSE(std::filesystem::exists(m_folder.file(host + "/new")));
  // /doc.htm: 6 requests of the two-request road and the HEAD its redirected HEAD led
  // to, 4 GETs of the fast road, which never follows the redirection.
  const auto requests = m_server.requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.target == "/doc.htm"; }), 11);
}

// In fast mode a compressed body is asked for when the file type has no size limit and
// stored decoded; with a limit the announced length must be the document's own.
TEST_F(DownloadSlotTest, SingleRequestAsksForCompressionAndStoresTheBodyDecoded) {
  const std::string page = "<html>" + std::string(4000, 'z') + "</html>";
  std::string packed(compressBound(page.size()), '\0');
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(page.data()), page.size(), 9), Z_OK);
  packed.resize(packedSize);
  m_server.addRoute({.path = "/packed.htm", .headers = {{"Content-Encoding", "deflate"}}, .body = packed});
  m_server.addRoute({.path = "/plain.htm", .body = page});
  m_context.singleRequest = true;

  DownloadSlot slot(1);
  handOut(slot, "/packed.htm");
  slot.waitForWorkers();
  ASSERT_TRUE(slot.record()->finished.load());
  EXPECT_EQ(slot.record()->storedSize, static_cast<std::int32_t>(page.size()));
  EXPECT_EQ(*readWholeFile(mirrorFile("/packed.htm")), page);
  EXPECT_EQ(m_server.requestsFor("/packed.htm").at(0).header("Accept-Encoding"), "gzip, deflate");

  handOut(slot, "/plain.htm", 0, 100);
  slot.waitForWorkers();
  ASSERT_TRUE(slot.record()->finished.load());
  EXPECT_FALSE(m_server.requestsFor("/plain.htm").at(0).hasHeader("Accept-Encoding"));

  m_context.singleRequest = false;  // off: the requests are those they always were
  handOut(slot, "/plain.htm");
  slot.waitForWorkers();
  for (const auto& request : m_server.requestsFor("/plain.htm"))
    EXPECT_FALSE(request.hasHeader("Accept-Encoding")) << request.method;
}

TEST(SlotTexts, TakenFromTheLanguageTable) {
  settings::LanguageTable table;
  ASSERT_TRUE(table.loadLanguageFile(std::string(testDataDir()) + "/Language/eng.lng").ok());
  SlotTexts texts = slotTexts(table);
  EXPECT_EQ(texts.requesting, "Requesting headers...");
  EXPECT_EQ(texts.failed, "Link does not work");
  EXPECT_EQ(texts.refused, "Size out of range");
  EXPECT_EQ(texts.getFailed, "Download error");
  EXPECT_EQ(texts.rateUnit, " bytes/s");
}

TEST_F(DownloadSlotTest, StopReleasesEverySlotAndWaitsForTheWorkers) {
  m_server.addRoute({.path = "/a.htm", .body = "a", .stall = Stall::BeforeFirstByte});
  m_server.addRoute({.path = "/b.htm", .body = "b", .stall = Stall::AfterFirstBytes, .stallAfterBytes = 0});
  DownloadSlots slots;
  auto clients = slots.allClients();
  EXPECT_EQ(std::set<net::HttpClient*>(clients.begin(), clients.end()).size(), clients.size());
  EXPECT_EQ(clients[0], &slots.pageClient());
  EXPECT_EQ(slots.pageClient().settings().receiveBuffer, net::kPageReceiveBuffer);
  EXPECT_EQ(slots.slot(15).client().settings().receiveBuffer, net::kSlotReceiveBuffer);

  handOut(slots.slot(1), "/a.htm");
  handOut(slots.slot(2), "/b.htm");
  ASSERT_TRUE(m_server.waitForStalls(2));
  EXPECT_TRUE(slots.anyBusy());
  slots.releaseAllAndWait();
  EXPECT_FALSE(slots.anyBusy());
  EXPECT_FALSE(slots.slot(1).record()->finished.load());
  EXPECT_FALSE(slots.slot(2).record()->finished.load());
}

}  // namespace
}  // namespace korvex::crawl

// --- hostile servers and local failures -----------------------------------------------

namespace korvex::crawl {
namespace {

using model::kFailed;
using model::kFetching;
using model::kTimedOut;
using model::kWaiting;
using model::UrlStatus;

// Holds the worker at its `gateAt`-th post to the interface thread until the test opens
// the gate, so that the test can look at the slot at that very point.
class GatedUserInterface : public test::RecordingUserInterface {
 public:
  explicit GatedUserInterface(int gateAt) : m_gateAt(gateAt) {}
  void postToInterfaceThread(std::function<void()> task) override {
    {
      std::unique_lock lock(m_gateMutex);
      if (++m_posts == m_gateAt) {
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
      }
    }
    RecordingUserInterface::postToInterfaceThread(std::move(task));
  }
  bool waitUntilReached() {
    std::unique_lock lock(m_gateMutex);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_reached; });
  }
  void open() {
    std::lock_guard guard(m_gateMutex);
    m_open = true;
    m_changed.notify_all();
  }

 private:
  const int m_gateAt;
  std::mutex m_gateMutex;
  std::condition_variable m_changed;
  int m_posts = 0;
  bool m_reached = false;
  bool m_open = false;
};

// Waits for a state the worker reaches; false when it does not come within a generous bound.
template <typename Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 2000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return condition();
}

class HostileSlotTest : public DownloadSlotTest {
 protected:
  void setStallLimit(DownloadSlot& slot, long seconds) {
    net::HttpClientSettings settings = slot.client().settings();
    settings.stallLimitSeconds = seconds;
    slot.client().setSettings(settings);
  }
  // No download temporaries or files under the host folder.
  std::vector<std::string> hostFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(mirrorFile(""), ec))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    return names;
  }
};

// Once the slot is idle the dispatcher may end the crawl: the failed entry must already
// carry its mark then, never "being downloaded", and its row's state must already be on
// its way to the interface (the slot stays busy while it is posted).
TEST_F(HostileSlotTest, TheEntryIsMarkedAndItsStateShownBeforeTheSlotTurnsIdle) {
  m_server.addRoute({.path = "/gone.htm", .status = 404, .body = "no"});
  GatedUserInterface ui(3);  // address, "requesting", then the failure's state text
  m_context.ui = &ui;
  DownloadSlot slot(1);
  std::string address = handOut(slot, "/gone.htm");
  ASSERT_TRUE(ui.waitUntilReached());
  const UrlStatus markWhenShown = markOf(address);
  ui.open();
  slot.waitForWorkers();
  EXPECT_EQ(markWhenShown, kFailed);
  EXPECT_FALSE(slot.busy());
  EXPECT_EQ(markOf(address), kFailed);
  m_context.ui = &m_ui;
}

TEST_F(HostileSlotTest, ASilentServerMarksTheEntryTimedOut) {
  m_server.addRoute({.path = "/head.htm", .body = "h", .stall = Stall::DuringHead});
  m_server.addRoute({.path = "/first.htm", .body = "f", .stall = Stall::BeforeFirstByte});
  m_server.addRoute({.path = "/middle.htm", .body = std::string(30000, 'm'), .stall = Stall::AfterFirstBytes,
                     .stallAfterBytes = 10000});
  for (const char* path : {"/head.htm", "/first.htm", "/middle.htm"}) {
    SCOPED_TRACE(path);
    DownloadSlot slot(3);
    setStallLimit(slot, 1);
    std::string address = handOut(slot, path);
    slot.waitForWorkers();  // the stall limit ends the request although the server holds it
    EXPECT_FALSE(slot.busy());
    EXPECT_EQ(markOf(address), kTimedOut);
    EXPECT_EQ(stateCell(slot), "timed out");
  }
  EXPECT_TRUE(hostFiles().empty());
}

// A full disk is not the server's fault: the entry stays under way and the run is asked
// to stop with the file and the system's reason.
TEST_F(HostileSlotTest, ALocalWriteErrorAsksTheRunToStop) {
  m_server.addRoute({.path = "/doc.htm", .body = "content"});
  for (int err : {ENOSPC, EIO, EROFS}) {
    SCOPED_TRACE(err);
    DownloadSlot slot(1);
    injectWriteErrorForTesting(err);
    std::string address = handOut(slot, "/doc.htm");
    slot.waitForWorkers();
    injectWriteErrorForTesting(0);  // before any assertion can leave the test
    auto record = slot.record();
    ASSERT_TRUE(record->stopRun.load());
    EXPECT_EQ(record->stopRunMessage.rfind("cannot write: ", 0), 0u) << record->stopRunMessage;
    EXPECT_NE(record->stopRunMessage.find(std::strerror(err)), std::string::npos) << record->stopRunMessage;
    EXPECT_NE(record->stopRunMessage.find(mirrorFile("/doc.htm")), std::string::npos) << record->stopRunMessage;
    EXPECT_TRUE(slot.busy());
    EXPECT_FALSE(record->finished.load());
    EXPECT_EQ(markOf(address), kFetching);
    EXPECT_TRUE(hostFiles().empty());
    slot.release();
    m_queue.markFirst(address, kWaiting);
  }
}

TEST_F(HostileSlotTest, ATransferThatWouldPassTheDiskLimitIsEnded) {
  m_server.addRoute({.path = "/huge.htm", .body = "h", .announcedLength = 10LL << 30, .endlessBody = true});
  m_server.addRoute({.path = "/endless.htm", .omitContentLength = true, .endlessBody = true});
  std::atomic<std::int64_t> freeBytes{std::int64_t{1} << 30};
  m_context.diskLimitBytes = std::int64_t{100} << 20;
  m_context.freeSpace = [&freeBytes](const std::string&) { return freeBytes.load(); };

  // An announced length past the limit: nothing is fetched.
  {
    DownloadSlot slot(1);
    std::string address = handOut(slot, "/huge.htm");
    slot.waitForWorkers();
    ASSERT_TRUE(slot.record()->stopRun.load());
    EXPECT_EQ(slot.record()->stopRunMessage, "disk limit");
    EXPECT_EQ(markOf(address), kFetching);
    for (const auto& request : m_server.requestsFor("/huge.htm")) EXPECT_EQ(request.method, "HEAD");
    slot.release();
  }
  // A body without length: the limit is watched while it arrives.
  DownloadSlot slot(2);
  std::string address = handOut(slot, "/endless.htm");
  ASSERT_TRUE(eventually([&] { return m_queue.counters().bytesReceived > (std::int64_t{3} << 20); }));
  freeBytes = std::int64_t{50} << 20;
  slot.waitForWorkers();
  ASSERT_TRUE(slot.record()->stopRun.load());
  EXPECT_EQ(slot.record()->stopRunMessage, "disk limit");
  EXPECT_EQ(markOf(address), kFetching);
  EXPECT_TRUE(hostFiles().empty());
  slot.release();
}

}  // namespace
}  // namespace korvex::crawl
