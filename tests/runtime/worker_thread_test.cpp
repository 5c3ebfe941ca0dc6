#include "runtime/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "address_space_limit.h"
#include "runtime/file_object.h"

namespace tapsmith {
namespace {

TEST(AutoResetEvent, WaitReportsWhetherItWasSetAndResetsIt) {
  AutoResetEvent event;
  EXPECT_FALSE(event.Wait(1u));
  event.Set();
  EXPECT_TRUE(event.Wait(1000u));
  EXPECT_FALSE(event.Wait(1u));  // the first wait consumed it
  event.Set();
  event.Reset();
  EXPECT_FALSE(event.Wait(1u));
}

struct Rendezvous {
  AutoResetEvent started;
  AutoResetEvent release;
  std::atomic<int> steps{0};
};

TEST(WorkerThread, RunsItsEntryWithItsContextUntilJoined) {
  Rendezvous meeting;
  WorkerThread worker;
  EXPECT_FALSE(worker.Running());
  ASSERT_TRUE(worker.Start(
      [](void* context) {
        auto& shared = *static_cast<Rendezvous*>(context);
        shared.steps = 1;
        shared.started.Set();
        shared.release.Wait();  // the untimed wait returns only once set
        shared.steps = 2;
      },
      &meeting));
  EXPECT_TRUE(worker.Running());
  EXPECT_FALSE(worker.Start([](void*) {}, nullptr)) << "one thread per object at a time";
  ASSERT_TRUE(meeting.started.Wait(5000u));
  EXPECT_EQ(meeting.steps.load(), 1);
  meeting.release.Set();
  worker.Join();
  EXPECT_FALSE(worker.Running());
  EXPECT_EQ(meeting.steps.load(), 2);
  worker.Join();  // joining an idle object does nothing
}

// Without room for a thread's stack, a file opened with a cache works without
// one: everything written is on disk after Close, and nothing ends the process.
void CacheWithoutRoomForAThread(const std::string& path) {
  {
    WorkerThread probe;
    if (!CapAddressSpace(rlim_t(4) << 20)) std::_Exit(2);
    if (probe.Start([](void*) {}, nullptr)) std::_Exit(3);  // the cap must leave no room for a stack
  }
  FileObject file;
  if (!file.Open(path.c_str(), 1, 4096)) std::_Exit(4);
  for (int i = 0; i < 100; ++i) {
    if (file.Write("0123456789", 10) != 10) std::_Exit(5);
  }
  file.Close();
  std::ifstream in(path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The threadsafe death test runs the body again in a child with its own
  // process id, so the child removes the file it named; the parent cannot.
  std::remove(path.c_str());
  std::_Exit(content.size() == 1000 && content.compare(990, 10, "0123456789") == 0 ? 0 : 6);
}

TEST(WorkerThreadDeathTest, FileCacheWorksDirectlyWhenNoThreadCanStart) {
#ifdef TAPSMITH_TEST_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not mix with the sanitizers";
#endif
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("tapsmith_worker_" + std::to_string(::getpid()) + ".bin");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CacheWithoutRoomForAThread(path.string()), testing::ExitedWithCode(0), "");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace tapsmith
