#include "programs/mandelbrot_explorer/point_farm.h"

#include <algorithm>

#include "display/faults.h"
#include "programs/mandelbrot_explorer/point_colour.h"

namespace mandelbrot_explorer {

namespace {

static_assert(display::faults::all < (1 << 16));

// How many points the drawing waits for when it has caught up with a worker.
constexpr int points_per_wake = 16;

std::uint64_t slot_value(std::uint32_t generation, display::faults::Flags faults, int colour) {
  return (std::uint64_t{generation} << 32) | (static_cast<std::uint64_t>(faults) << 8) |
         static_cast<std::uint64_t>(colour);
}
std::uint32_t generation_of(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
display::faults::Flags faults_of(std::uint64_t slot) {
  return static_cast<display::faults::Flags>((slot >> 8) & 0xffff);
}
int colour_in(std::uint64_t slot) { return static_cast<int>(slot & 0xff); }

int colour_at(const View& view, const Grid& grid, int index) {
  const int r = index / grid.columns, c = index % grid.columns;
  return point_colour(view, grid.px(c), grid.py(r));
}

}  // namespace

PointFarm::PointFarm(int workers) : workers_(std::max(workers, 0)) {}

PointFarm::~PointFarm() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    active_ = false;
    live_.store(0, std::memory_order_relaxed);
  }
  work_to_do_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void PointFarm::start_pass(const Grid& grid, const View& view) {
  stop();
  grid_ = grid;
  if (workers_ > 0) begin(view, 0);
}

int PointFarm::colour_of(const View& view, int index) {
  if (workers_ == 0) return colour_at(view, grid_, index);
  if (!running_ || index < from_ || !same_view(view, view_)) begin(view, index);
  std::uint64_t slot = slots_[index].load(std::memory_order_acquire);
  if (generation_of(slot) != generation_) slot = wait_for(index);
  // Raised here, the faults are seen by the display service that draws the
  // point, as if the point had been computed on this thread.
  display::faults::raise(faults_of(slot));
  return colour_in(slot);
}

void PointFarm::stop() {
  if (!running_) return;
  running_ = false;
  std::unique_lock lock(mutex_);
  active_ = false;
  live_.store(0, std::memory_order_relaxed);
  // A worker in the middle of a point finishes it and throws it away.
  all_idle_.wait(lock, [this] { return busy_ == 0; });
}

// Only while no worker is inside a job: after stop(), or before the first.
void PointFarm::begin(const View& view, int from) {
  stop();
  if (threads_.empty()) {
    for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { work(); });
  }
  if (capacity_ < grid_.points()) {
    slots_ = std::make_unique<std::atomic<std::uint64_t>[]>(grid_.points());
    capacity_ = grid_.points();
  }
  Job job{view, grid_, 0, display::faults::Modes::of_this_thread()};
  {
    std::lock_guard lock(mutex_);
    // After 2^32 jobs the generations come round again: old slots must not
    // pass for new ones.
    if (++generation_ == 0) {
      for (int i = 0; i < capacity_; ++i) slots_[i].store(0, std::memory_order_relaxed);
      generation_ = 1;
    }
    job.generation = generation_;
    job_ = job;
    next_point_.store(from, std::memory_order_relaxed);
    from_ = from;
    live_.store(generation_, std::memory_order_relaxed);
    active_ = true;
  }
  work_to_do_.notify_all();
  view_ = view;
  running_ = true;
}

// The drawing sleeps until the worker that colours the point wakes it. The
// worker looks at waited_for_ after storing a slot, the drawing at the slot
// after storing waited_for_: one of the two sees the other's store. A worker
// colours the points of the stretch it took in order, so the drawing waits
// for a few points at once, up to the end of that stretch: one wake-up for
// them all.
std::uint64_t PointFarm::wait_for(int index) {
  const int stretch_end = std::min(from_ + ((index - from_) / grid_.columns + 1) * grid_.columns, grid_.points());
  const int last = std::min(index + points_per_wake, stretch_end) - 1;
  const auto ready = [&](int i) { return generation_of(slots_[i].load()) == generation_; };
  waited_for_.store(last);
  if (!ready(last)) {
    std::unique_lock lock(mutex_);
    point_ready_.wait(lock, [&] { return ready(last); });
  }
  waited_for_.store(-1, std::memory_order_relaxed);
  return slots_[index].load(std::memory_order_acquire);
}

void PointFarm::work() {
  std::uint32_t taken = 0;  // the generation of the last job this worker took
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      work_to_do_.wait(lock, [&] { return quit_ || (active_ && job_.generation != taken); });
      if (quit_) return;
      job = job_;
      taken = job.generation;
      ++busy_;
    }
    colour_points(job);
    {
      std::lock_guard lock(mutex_);
      if (--busy_ == 0) all_idle_.notify_all();
    }
  }
}

// Takes a row's length of points at a time, the first stretch first, from
// the point the job began with, until the pass is done or abandoned.
void PointFarm::colour_points(const Job& job) {
  job.modes.apply();
  const int end = job.grid.points();
  const int row_length = job.grid.columns;
  for (;;) {
    const int first = next_point_.fetch_add(row_length, std::memory_order_relaxed);
    if (first >= end) return;
    const int last = std::min(first + row_length, end);
    for (int index = first; index < last; ++index) {
      if (live_.load(std::memory_order_relaxed) != job.generation) return;
      const int colour = colour_at(job.view, job.grid, index);
      const display::faults::Flags faults = display::faults::raised();
      if (faults != 0) display::faults::clear();
      slots_[index].store(slot_value(job.generation, faults, colour));
      if (waited_for_.load() == index) {
        { std::lock_guard lock(mutex_); }
        point_ready_.notify_one();
      }
    }
  }
}

}  // namespace mandelbrot_explorer
