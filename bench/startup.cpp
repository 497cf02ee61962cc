// Start-up to the main window: the time from starting a program to the X server mapping
// its first top-level window, for Velantra (qrb) against a minimal Qt widget program
// (bench_minimal_window, built beside this), in turns A B B A, B A A B.
//   bench_startup ROUNDS QRB MINIMAL
// Needs an X server in DISPLAY (scripts/bench-startup.sh starts Xvfb). Each program runs in
// a fresh temporary directory and is ended once its window is mapped. Prints each side's
// times (min/median/max in ms), each round's ratio and the median ratio.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from fork to the first MapNotify of a child of the root; -1 on failure.
double TimeToWindow(xcb_connection_t *x, const char *program) {
  char directory[] = "/tmp/qrb_bench_startup.XXXXXX";
  if (!mkdtemp(directory))
    return -1;
  // Events queued before this start belong to the last program.
  while (xcb_generic_event_t *stale = xcb_poll_for_event(x))
    std::free(stale);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory) != 0)
      _exit(127);
    setenv("HOME", directory, 1);
    setenv("QRB_SYSTEM_INI", (std::string(directory) + "/system.ini").c_str(), 1);
    execl(program, program, static_cast<char *>(nullptr));
    _exit(127);
  }
  double ms = -1;
  while (child > 0) {
    xcb_generic_event_t *event = xcb_wait_for_event(x);
    if (!event)
      break;
    const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
    std::free(event);
    if (mapped) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  return ms;
}

void Print(const char *name, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::printf("%-8s ms %.1f/%.1f/%.1f\n", name, values.front(), values[values.size() / 2],
              values.back());
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_startup ROUNDS QRB MINIMAL\n");
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  int screenNumber = 0;
  xcb_connection_t *x = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "bench_startup: no X server in DISPLAY\n");
    return 1;
  }
  const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  const char *programs[2] = {argv[2], argv[3]};
  std::vector<double> times[2];
  std::vector<double> ratios;
  TimeToWindow(x, programs[0]); // warm-up: the libraries come into the page cache
  TimeToWindow(x, programs[1]);
  for (int round = 0; round < rounds; ++round) {
    const bool forward = round % 4 == 0 || round % 4 == 3;
    double got[2];
    for (int turn = 0; turn < 2; ++turn) {
      const int side = forward ? turn : 1 - turn;
      got[side] = TimeToWindow(x, programs[side]);
      if (got[side] < 0) {
        std::fprintf(stderr, "bench_startup: %s showed no window\n", programs[side]);
        return 1;
      }
      times[side].push_back(got[side]);
    }
    ratios.push_back(got[0] / got[1]);
  }
  Print("qrb", times[0]);
  Print("minimal", times[1]);
  std::printf("qrb/minimal per round:");
  for (double r : ratios)
    std::printf(" %.2f", r);
  std::sort(ratios.begin(), ratios.end());
  std::printf("\nqrb/minimal %.2f/%.2f/%.2f (min/median/max)\n", ratios.front(),
              ratios[ratios.size() / 2], ratios.back());
  xcb_disconnect(x);
  return 0;
}
