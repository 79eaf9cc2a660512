#ifndef VANTREL_PLATFORM_TASK_BESIDE_H_
#define VANTREL_PLATFORM_TASK_BESIDE_H_

// One task run beside the calling thread, which goes on with something else
// meanwhile, and then waits for it.

#include <functional>
#include <thread>

/// Runs `task` on a thread of its own from construction on; where no
/// thread can be started, runs it on the calling thread at once, before
/// the constructor returns. Wait(), and the destructor, return once the
/// task has run; what it wrote may be read from then on, and nothing it
/// touches before.
class TaskBeside {
 public:
  explicit TaskBeside(std::function<void()> task);
  ~TaskBeside();

  TaskBeside(const TaskBeside&) = delete;
  TaskBeside& operator=(const TaskBeside&) = delete;

  void Wait();

 private:
  std::function<void()> task_;
  std::thread thread_;
};

#endif  // VANTREL_PLATFORM_TASK_BESIDE_H_
