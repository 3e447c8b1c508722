// Times ktcad as a user starts it: to its window without a drawing, and to the first full
// view of each drawing given, whole process (the program loaded, the module, the drawing
// read, its record browser and scene built, the first frame painted); beside `ktdxf info`
// on the same drawing, which reads it and nothing more.
//
//   kt_bench_ktcad BIN_DIR [DRAWING...] [--reps N]
//
// Needs a display (xvfb-run does; the bench-ktcad target runs it so). ktcad reports the
// moment itself (KTCAD_REPORT_FIRST_VIEW) and quits; the wall time from fork to exit is
// shown beside it. A drawing as offices make them (wide walls, blocks, texts, dimensions)
// comes from make_realistic_drawing.py beside this file.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Run {
  double reported = -1;  // what ktcad said, seconds since its main() began
  double wall = -1;      // fork to exit
};

// Runs the command with its standard error in a pipe; the reported figure is the number
// after "after" on the line ktcad writes.
Run runOnce(const std::vector<std::string>& argv, bool report) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], 2);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    close(pipeFd[0]);
    if (report) setenv("KTCAD_REPORT_FIRST_VIEW", "1", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipeFd[1]);
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) err.append(buf, n);
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Run r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed:\n%s", argv[0].c_str(), err.c_str());
    r.wall = -1;
    return r;
  }
  std::size_t at = err.find(" after ");
  if (at != std::string::npos) r.reported = std::atof(err.c_str() + at + 7);
  return r;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kt_bench_ktcad BIN_DIR [DRAWING...] [--reps N]\n");
    return 2;
  }
  std::string bin = argv[1];
  int reps = 3;
  std::vector<std::string> drawings{""};
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--reps") && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
    else drawings.push_back(argv[i]);
  }
  // Settings of its own, so that no saved window size or standards file of the user counts.
  std::string settings = "/tmp/kt_bench_ktcad." + std::to_string(getpid()) + ".ini";
  setenv("KTCAD_SETTINGS", settings.c_str(), 1);
  std::printf("%-40s %12s %12s %12s %8s\n", "ktcad", "reported s", "wall s", "ktdxf info s",
              "ratio");
  for (const std::string& d : drawings) {
    std::vector<double> reported, wall, info;
    for (int r = 0; r < reps; ++r) {
      std::vector<std::string> args{bin + "/ktcad"};
      if (!d.empty()) args.push_back(d);
      Run k = runOnce(args, true);
      if (k.wall < 0) return 1;
      reported.push_back(k.reported);
      wall.push_back(k.wall);
      if (!d.empty()) info.push_back(runOnce({bin + "/ktdxf", "info", d}, false).wall);
    }
    std::string what = d.empty() ? "start, to the window shown" : "to the first full view of " + d;
    double i = median(info);
    std::printf("%-40s %12.3f %12.3f %12s %8s\n", what.c_str(), median(reported), median(wall),
                i < 0 ? "-" : std::to_string(i).substr(0, 5).c_str(),
                i < 0 ? "-" : std::to_string(median(wall) / i).substr(0, 4).c_str());
  }
  std::remove(settings.c_str());
  std::printf("(medians of %d runs; the ratio is the wall time over ktdxf info's)\n", reps);
  return 0;
}
