// The command line's stand-in for a window's event loop: tasks posted by the download
// workers run in the order they were posted, also when a task runs the queue itself, as
// a crawl that ends inside a collection does when it saves and reports.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "cli/cli_session.h"

namespace korvex::cli {
namespace {

TEST(ConsoleTasks, ATaskThatRunsTheQueueRunsTheTasksPostedBeforeItsOwnEnd) {
  ConsoleUserInterface console(false);
  std::string order;
  console.postToInterfaceThread([&] {
    order += "collect,";
    console.runPostedTasks();  // the crawl ends here and reports every stream's state
    order += "report,";
  });
  console.postToInterfaceThread([&] { order += "failed-state,"; });
  console.postToInterfaceThread([&] { order += "next,"; });
  console.runPostedTasks();
  EXPECT_EQ(order, "collect,failed-state,next,report,");
}

TEST(ConsoleTasks, OneCallRunsOnlyWhatWasPostedBeforeIt) {
  ConsoleUserInterface console(false);
  int ran = 0;
  // A task that posts another, as a busy worker keeps posting.
  std::function<void()> again = [&] {
    ++ran;
    console.postToInterfaceThread(again);
  };
  console.postToInterfaceThread(again);
  console.runPostedTasks();
  EXPECT_EQ(ran, 1);
  std::thread worker([&] { console.postToInterfaceThread([&] { ran += 10; }); });
  worker.join();
  console.runPostedTasks();  // the task the first one posted, then the worker's
  EXPECT_EQ(ran, 12);
}

}  // namespace
}  // namespace korvex::cli
