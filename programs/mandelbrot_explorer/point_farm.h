// Colouring the points of a pass on worker threads, ahead of the drawing.
//
// A point's colour is a pure function of the view and of its pixel, so
// workers may colour a pass's points in any order while the program draws
// them in its own, one by one, polling the keyboard after each: it asks for
// each colour in turn and waits for it when it is not ready yet. Work done
// ahead holds only for the view it was done for: when the program asks with
// another view (F3 and F4 change MAX in the middle of a pass), the colours
// from that point on are computed again.
//
// Workers are started only for the passes large enough to gain by them
// (the first passes of a shallow view are not): the others are coloured on
// the asking thread.
//
// Points are coloured a stretch at a time (the rest of a row of the grid),
// several at once in lanes. The lanes share the floating-point status flags:
// when a fault flag comes up, the points of the stretch not passed on yet are
// coloured again one by one, each with its own faults.
//
// Workers never call the display. The overflow, division by zero or invalid
// operation a point raised on a worker is raised again on the thread that
// asks for its colour, so the display reports it when that point is drawn.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "display/screen.h"
#include "display/workers.h"
#include "programs/mandelbrot_explorer/point_colour.h"

namespace mandelbrot_explorer {

// How the farm colours points: one at a time with point_colour, or in lanes.
enum class Kernel { single_point, lanes };

class PointFarm {
 public:
  // Up to `workers` threads, started as the passes grow: a pass (or the
  // rest of one, after a change of view) goes to one worker for each
  // `steps_per_worker` steps it may take (its points times MAX, the most a
  // point takes), or to all of them with `steps_per_worker` 0. A pass too
  // small for one, and every pass with no workers, is coloured on the asking
  // thread: it colours the rest of the row when it asks for a colour it does
  // not have yet, which only moves work ahead of the drawing.
  explicit PointFarm(int workers, Kernel kernel = Kernel::lanes,
                     std::int64_t steps_per_worker = program_steps_per_worker);

  // The work that pays for a worker: below it, a worker's start and the
  // drawing's waits for it cost more than the colouring it takes over
  // (measured in docs/performance.md).
  static constexpr std::int64_t program_steps_per_worker = 200'000;

  // The worker threads started so far.
  int threads_started() const { return static_cast<int>(threads_.size()); }
  ~PointFarm();
  PointFarm(const PointFarm&) = delete;
  PointFarm& operator=(const PointFarm&) = delete;

  // The workers start on the pass's points, in order, for this view.
  void start_pass(const Grid& grid, const View& view);
  // The colour of point `index` of the pass under `view`, once it is ready,
  // with the faults of its computation raised on the calling thread. Indices
  // come in increasing order; a view other than the one of the previous call
  // discards the work done ahead and starts the workers again from `index`.
  int colour_of(const View& view, int index);
  // Abandons the pass: when it returns, no worker computes any of its points.
  void stop();

 private:
  // What a worker needs to colour points of the pass under way.
  struct Job {
    View view;
    Grid grid;
    std::uint32_t generation = 0;
    display::worker_faults::Modes modes;  // the asking thread's rounding and precision
  };
  int workers_for(const View& view, int index) const;
  void begin(const View& view, int from, int workers);
  std::uint64_t wait_for(int index);
  void work();
  void colour_points(const Job& job);
  void colour_ahead(const View& view, int index);

  const int workers_;
  const Kernel kernel_;
  const std::int64_t steps_per_worker_;

  // The asking thread's own.
  Grid grid_;
  View view_;
  bool running_ = false;          // work for view_ is under way
  std::uint32_t generation_ = 0;  // of that work
  int from_ = 0;                  // the point it began with

  // Without workers at work: the slots of the points from ahead_first_ on,
  // coloured under ahead_view_.
  std::vector<std::uint64_t> ahead_;
  View ahead_view_;
  int ahead_first_ = 0;
  std::vector<std::int16_t> scratch_;

  // Each slot holds the generation of the work that coloured it, the fault
  // flags its computation raised and the colour. Replaced only while no
  // worker is inside a job.
  std::unique_ptr<std::atomic<std::uint64_t>[]> slots_;
  int capacity_ = 0;

  std::mutex mutex_;
  std::condition_variable work_to_do_, all_idle_, point_ready_;
  // Guarded by mutex_.
  Job job_;              // the work under way
  bool active_ = false;  // job_ may be taken
  bool quit_ = false;
  int busy_ = 0;  // workers inside a job

  std::atomic<int> next_point_{0};      // the first point no worker has taken
  std::atomic<std::uint32_t> live_{0};  // the generation workers may go on with
  std::atomic<int> waited_for_{-1};     // the point the asking thread sleeps for

  std::vector<std::thread> threads_;
};

}  // namespace mandelbrot_explorer
