#include "platform/task_beside.h"

#include <system_error>
#include <utility>

TaskBeside::TaskBeside(std::function<void()> task) : task_(std::move(task)) {
  try {
    thread_ = std::thread([this] { task_(); });
  } catch (const std::system_error&) {
    task_();  // out of threads: the caller runs it, and goes on after
  }
}

TaskBeside::~TaskBeside() { Wait(); }

void TaskBeside::Wait() {
  if (thread_.joinable()) thread_.join();
}
