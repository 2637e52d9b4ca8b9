#include "programs/mandelbrot_explorer/point_farm.h"

#include <algorithm>

#include "display/workers.h"
#include "programs/mandelbrot_explorer/point_colour.h"

namespace mandelbrot_explorer {

namespace {

namespace faults = display::worker_faults;
static_assert(faults::all < (1 << 16));

// How many points the drawing waits for when it has caught up with a worker.
constexpr int points_per_wake = 16;

std::uint64_t slot_value(std::uint32_t generation, faults::Flags flags, int colour) {
  return (std::uint64_t{generation} << 32) | (static_cast<std::uint64_t>(flags) << 8) |
         static_cast<std::uint64_t>(colour);
}
std::uint32_t generation_of(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
faults::Flags faults_of(std::uint64_t slot) { return static_cast<faults::Flags>((slot >> 8) & 0xffff); }
int colour_in(std::uint64_t slot) { return static_cast<int>(slot & 0xff); }

int colour_at(const View& view, const Grid& grid, int index) {
  const int r = index / grid.columns, c = index % grid.columns;
  return point_colour(view, grid.px(c), grid.py(r));
}

// Passes the lanes' colours on in the order of the points, each once all
// points before it are done. A point finished while no fault flag is up
// raised none; once one is up, the lanes stop and every point not passed on
// yet is left to the one-by-one loop.
template <class Deliver, class Wanted>
class InOrder {
 public:
  InOrder(int first, int last, std::vector<std::int16_t>& colours, Deliver& deliver, Wanted& wanted)
      : first_(first), last_(last), next_(first), colours_(colours), deliver_(deliver), wanted_(wanted) {
    colours_.assign(last - first, -1);
  }

  bool take(int index, int colour) {
    if (!wanted_()) {
      ended_ = true;
      return false;
    }
    if (faults::raised() != 0) return false;
    colours_[index - first_] = static_cast<std::int16_t>(colour);
    for (; next_ < last_ && colours_[next_ - first_] >= 0; ++next_) {
      if (!deliver_(next_, 0, colours_[next_ - first_])) {
        ended_ = true;
        return false;
      }
    }
    return true;
  }
  int next() const { return next_; }
  bool ended() const { return ended_; }

 private:
  const int first_, last_;
  int next_;  // the first point not passed on
  bool ended_ = false;
  std::vector<std::int16_t>& colours_;  // -1: not done yet
  Deliver& deliver_;
  Wanted& wanted_;
};

// Colours points first to last - 1 and hands them to deliver(index, flags,
// colour) in order, until it returns false or wanted() does. No fault flag
// may be up on entry; none is on return.
template <class Deliver, class Wanted>
void colour_stretch(Kernel kernel, const View& view, const Grid& grid, int first, int last,
                    std::vector<std::int16_t>& scratch, Deliver&& deliver, Wanted&& wanted) {
  int from = first;
  if (kernel == Kernel::lanes) {
    InOrder sink(first, last, scratch, deliver, wanted);
    colour_in_lanes(view, grid, first, last, sink);
    if (sink.ended()) return;
    from = sink.next();
    faults::clear();
  }
  for (int index = from; index < last; ++index) {
    if (!wanted()) return;
    const int colour = colour_at(view, grid, index);
    const faults::Flags flags = faults::raised();
    if (flags != 0) faults::clear();
    if (!deliver(index, flags, colour)) return;
  }
}

}  // namespace

PointFarm::PointFarm(int workers, Kernel kernel, std::int64_t steps_per_worker)
    : workers_(std::max(workers, 0)), kernel_(kernel), steps_per_worker_(steps_per_worker) {}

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
  ahead_.clear();
  if (const int workers = workers_for(view, 0); workers > 0) begin(view, 0, workers);
}

// The workers the rest of the pass from `index` on under `view` pays for:
// one for each steps_per_worker_ steps it may take (MAX a point), up to the
// number asked for. Less work is done sooner on the asking thread than by
// workers, counting their start.
int PointFarm::workers_for(const View& view, int index) const {
  if (steps_per_worker_ <= 0) return workers_;
  const std::int64_t steps = std::int64_t{grid_.points() - index} * std::max<int>(view.MAX, 1);
  return static_cast<int>(std::min<std::int64_t>(workers_, steps / steps_per_worker_));
}

int PointFarm::colour_of(const View& view, int index) {
  // Work under way for another view, or from a later point, is abandoned.
  if (running_ && (index < from_ || !same_view(view, view_))) stop();
  const bool ahead =
      index >= ahead_first_ && index - ahead_first_ < static_cast<int>(ahead_.size()) && same_view(view, ahead_view_);
  if (!running_ && !ahead) {
    if (const int workers = workers_for(view, index); workers > 0) {
      begin(view, index, workers);
    } else {
      colour_ahead(view, index);
    }
  }
  std::uint64_t slot;
  if (running_) {
    slot = slots_[index].load(std::memory_order_acquire);
    if (generation_of(slot) != generation_) slot = wait_for(index);
  } else {
    slot = ahead_[index - ahead_first_];
  }
  // Raised here, the faults are seen by the display service that draws the
  // point, as if the point had been computed on this thread.
  faults::raise(faults_of(slot));
  return colour_in(slot);
}

// Without workers at work, the asking thread colours the rest of the row at
// once, keeping its own fault flags as they were.
void PointFarm::colour_ahead(const View& view, int index) {
  const int end = std::min((index / grid_.columns + 1) * grid_.columns, grid_.points());
  ahead_.assign(end - index, 0);
  ahead_first_ = index;
  ahead_view_ = view;
  const faults::Flags pending = faults::raised();
  faults::clear();
  colour_stretch(
      kernel_, view, grid_, index, end, scratch_,
      [&](int i, faults::Flags flags, int colour) {
        ahead_[i - index] = slot_value(1, flags, colour);
        return true;
      },
      [] { return true; });
  faults::raise(pending);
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
// Threads started earlier all take part, however many the work pays for.
void PointFarm::begin(const View& view, int from, int workers) {
  stop();
  while (static_cast<int>(threads_.size()) < workers) threads_.emplace_back([this] { work(); });
  if (capacity_ < grid_.points()) {
    slots_ = std::make_unique<std::atomic<std::uint64_t>[]>(grid_.points());
    capacity_ = grid_.points();
  }
  Job job{view, grid_, 0, faults::Modes::of_this_thread()};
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
  std::vector<std::int16_t> scratch;
  const auto wanted = [&] { return live_.load(std::memory_order_relaxed) == job.generation; };
  const auto deliver = [&](int index, faults::Flags flags, int colour) {
    if (!wanted()) return false;
    slots_[index].store(slot_value(job.generation, flags, colour));
    if (waited_for_.load() == index) {
      // The waiter looks at its slot holding the lock: taken once here, the
      // notice cannot fall between that look and its wait.
      mutex_.lock();
      mutex_.unlock();
      point_ready_.notify_one();
    }
    return true;
  };
  for (;;) {
    const int first = next_point_.fetch_add(row_length, std::memory_order_relaxed);
    if (first >= end || !wanted()) return;
    colour_stretch(kernel_, job.view, job.grid, first, std::min(first + row_length, end), scratch, deliver, wanted);
  }
}

}  // namespace mandelbrot_explorer
