// Times the installer on a large course against the floor: a small program that renames each
// moved page once, straight to its final name, and copies the new pages in. Both run on the
// same course, each on a fresh copy of it, in pairs timed back to back; the figures are medians
// of wall time, and the ratio is the median of the pairs' ratios.
//
//   installer_bench INSTALLER PAGES [RUNS] [WORK_FOLDER] [PROCEEDING] [RECORDS]
//   installer_bench INSTALLER --pair PAGES/PROCEEDING/RECORDS PAGES/PROCEEDING/RECORDS [RUNS] [WORK_FOLDER]
//
// The course has PAGES pages in modules of 50 (bodies of about 4 KB, with companions); the
// package holds 100 new pages that go after module 2. With PROCEEDING, the record's search for
// the preceding module starts there: from 9999 it finds the course's last module.
// With RECORDS, the package holds that many one-page modules, one record each, all after module
// 2; there is no floor for it, and such a package is only laid out (RUNS 0) or timed in a pair.
// With --pair, the installer is timed on two setups, each run of one beside a run of the other,
// and the median of their ratios is printed: how its time grows with the course, with where the
// search starts, with the number of records.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPerModule = 50;
constexpr int kNewPages = 100;

std::string Name(int page, int module, const char* extension) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%04d%s", page, module, extension);
  return buffer;
}

void Write(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

std::string Body(int page, int module, const char* origin) {
  std::string text = "{\\rtf1 page " + std::to_string(page) + " of module " + std::to_string(module) + " (" + origin + ") ";
  while (text.size() < 4000) text += "lorem ipsum dolor sit amet ";
  return text + "}";
}

struct Layout {
  fs::path root, shell, content, package, state, config;
  int pages = 0;
  int modules = 0;
};

int g_proceeding = 2;
int g_records = 0;

Layout MakeLayout(const fs::path& root, int pages) {
  Layout layout;
  layout.root = root;
  layout.shell = root / "Shell";
  layout.content = layout.shell / "Course" / "Content";
  layout.package = root / "Package";
  layout.state = root / "state";
  layout.config = root / "config";
  layout.pages = pages;
  layout.modules = (pages + kPerModule - 1) / kPerModule;
  fs::remove_all(root);
  fs::create_directories(layout.content);
  fs::create_directories(layout.package / "Content");
  fs::create_directories(layout.config / "velquin");
  for (int page = 1; page <= pages; ++page) {
    const int module = (page - 1) / kPerModule + 1;
    Write(layout.content / Name(page, module, ".rtf"), Body(page, module, "course"));
    Write(layout.content / Name(page, module, ".txt"), "notes " + std::to_string(page));
  }
  const int new_module = layout.modules + 1;
  if (g_records > 0) {
    std::string list;
    for (int record = 0; record < g_records; ++record) {
      const int module = new_module + record, page = record + 1;
      Write(layout.package / "Content" / Name(page, module, ".rtf"), Body(page, module, "package"));
      Write(layout.package / "Content" / Name(page, module, ".txt"), "new notes " + std::to_string(page));
      list += "Course\r\n" + std::to_string(page) + "\r\n2\r\n1\r\n" + std::to_string(module) + "\r\n";
    }
    Write(layout.package / "info.txt", list);
  } else {
    for (int page = 1; page <= kNewPages; ++page) {
      Write(layout.package / "Content" / Name(page, new_module, ".rtf"), Body(page, new_module, "package"));
      Write(layout.package / "Content" / Name(page, new_module, ".txt"), "new notes " + std::to_string(page));
    }
    Write(layout.package / "info.txt", "Course\r\n1\r\n" + std::to_string(g_proceeding) + "\r\n" +
                                           std::to_string(kNewPages) + "\r\n" + std::to_string(new_module) + "\r\n");
  }
  Write(layout.config / "velquin" / "registry.reg",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Velquin\\Velquin_Package]\n\"path\"=\"" +
            layout.shell.string() + "/\"\n");
  ::sync();  // what the layout wrote is not for the timed runs to flush
  return layout;
}

struct Timing {
  double seconds = 0;
  long peak_kib = 0;
};

// Started as `installer_bench --time EXE`: runs EXE, its output to /dev/null, and prints its
// wall time in seconds, its peak memory in KiB and its exit status. The installer is started from
// this small, fresh process because a process's peak memory counts that of the process it was
// forked from: forked from the bench, with its courses' fingerprints, it would count those.
int TimeOne(const char* exe) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    ::execl(exe, exe, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.9f %ld %d\n", seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
  return 0;
}

// Runs the copy of the installer that lies in the layout's package, through `--time`.
Timing RunInstaller(const Layout& layout) {
  int out[2];
  if (::pipe(out) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("XDG_CONFIG_HOME", layout.config.c_str(), 1);
    ::setenv("XDG_STATE_HOME", layout.state.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const std::string exe = (layout.package / "module-installer").string();
    ::execl("/proc/self/exe", "installer_bench", "--time", exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Timing timing;
  int exit_status = -1;
  std::istringstream(text) >> timing.seconds >> timing.peak_kib >> exit_status;
  if (exit_status != 0) {
    std::cerr << "the installer failed\n";
    std::exit(1);
  }
  return timing;
}

// The floor: every moved page renamed once, from the last down, then the new pages copied. The
// new module goes after the nearest module at or below the one the record names.
Timing RunFloor(const Layout& layout) {
  const auto start = std::chrono::steady_clock::now();
  const int after = std::min(g_proceeding, layout.modules) * kPerModule;
  const int first_moved = after + 1;
  for (int page = layout.pages; page >= first_moved; --page) {
    const int module = (page - 1) / kPerModule + 1;
    for (const char* extension : {".rtf", ".txt"}) {
      fs::rename(layout.content / Name(page, module, extension), layout.content / Name(page + kNewPages, module, extension));
    }
  }
  const int new_module = layout.modules + 1;
  for (int page = 1; page <= kNewPages; ++page) {
    for (const char* extension : {".rtf", ".txt"}) {
      fs::copy_file(layout.package / "Content" / Name(page, new_module, extension),
                    layout.content / Name(after + page, new_module, extension));
    }
  }
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0};
}

// Every file of the content folder with a digest of its content.
std::map<std::string, size_t> Fingerprint(const fs::path& content) {
  std::map<std::string, size_t> out;
  for (const auto& entry : fs::directory_iterator(content)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    out[entry.path().filename().string()] = std::hash<std::string>{}(data.str());
  }
  return out;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Times two runs back to back, the disk first given all that was written before each: the
// first of them first in even pairs, the second first in odd ones.
std::pair<Timing, Timing> BackToBack(int run, const std::function<Timing()>& first,
                                     const std::function<Timing()>& second) {
  Timing a, b;
  for (int turn = 0; turn < 2; ++turn) {
    ::sync();
    if ((turn == 0) == (run % 2 == 0)) {
      a = first();
    } else {
      b = second();
    }
  }
  return {a, b};
}

// One side of a pair of installer runs: the course's pages, where the record's search for the
// preceding module starts, and the package's records (0: one record of 100 pages).
struct Setup {
  int pages = 0, proceeding = 2, records = 0;
};

bool ParseSetup(const std::string& text, Setup* setup) {
  char slash1 = 0, slash2 = 0;
  std::istringstream in(text);
  return static_cast<bool>(in >> setup->pages >> slash1 >> setup->proceeding >> slash2 >> setup->records) &&
         slash1 == '/' && slash2 == '/' && in.peek() == EOF && setup->pages > 0;
}

Layout MakeLayoutFor(const fs::path& root, const Setup& setup) {
  g_proceeding = setup.proceeding;
  g_records = setup.records;
  return MakeLayout(root, setup.pages);
}

// Times the installer on two setups, each run of one right before or after a run of the other,
// as the floor is timed against the installer: the ratio is the median of the pairs' ratios,
// second to first. The peak memory is the second's.
int TimePair(const std::string& installer, const Setup& first, const Setup& second, int runs, const fs::path& work) {
  std::vector<double> first_times, second_times, ratios;
  long peak = 0;
  for (int run = 0; run < runs; ++run) {
    const Layout a = MakeLayoutFor(work / "first", first);
    const Layout b = MakeLayoutFor(work / "second", second);
    for (const Layout* each : {&a, &b}) fs::copy_file(installer, each->package / "module-installer");
    const auto [timed_b, timed_a] = BackToBack(run, [&] { return RunInstaller(b); }, [&] { return RunInstaller(a); });
    first_times.push_back(timed_a.seconds);
    second_times.push_back(timed_b.seconds);
    ratios.push_back(timed_b.seconds / timed_a.seconds);
    peak = std::max(peak, timed_b.peak_kib);
  }
  fs::remove_all(work);
  auto describe = [](const Setup& setup) {
    return std::to_string(setup.pages) + " pages, from " + std::to_string(setup.proceeding) + ", " +
           (setup.records > 0 ? std::to_string(setup.records) + " one-page records" : "100 new pages");
  };
  std::printf("first %s: %.1f ms  second %s: %.1f ms  runs %d  ratio %.2f  peak memory %.1f MB\n",
              describe(first).c_str(), Median(first_times) * 1000, describe(second).c_str(),
              Median(second_times) * 1000, runs, Median(ratios), peak / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--time") return TimeOne(argv[2]);
  if (argc >= 5 && std::string(argv[2]) == "--pair") {
    Setup first, second;
    if (!ParseSetup(argv[3], &first) || !ParseSetup(argv[4], &second)) {
      std::cerr << "a setup is PAGES/PROCEEDING/RECORDS, as 9000/2/0\n";
      return 2;
    }
    return TimePair(fs::absolute(argv[1]).string(), first, second, argc > 5 ? std::atoi(argv[5]) : 5,
                    fs::absolute(argc > 6 ? argv[6] : "bench-work"));
  }
  if (argc < 3) {
    std::cerr << "usage: installer_bench INSTALLER PAGES [RUNS] [WORK_FOLDER]\n";
    return 2;
  }
  const std::string installer = fs::absolute(argv[1]).string();
  const int pages = std::atoi(argv[2]);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  const fs::path work = fs::absolute(argc > 4 ? argv[4] : "bench-work");
  if (argc > 5) g_proceeding = std::atoi(argv[5]);
  if (argc > 6) g_records = std::atoi(argv[6]);

  if (runs == 0) {  // only lay the course out, for a profiler to run the installer on
    Layout layout = MakeLayout(work, pages);
    fs::copy_file(installer, layout.package / "module-installer", fs::copy_options::overwrite_existing);
    std::printf("XDG_CONFIG_HOME=%s XDG_STATE_HOME=%s %s\n", layout.config.c_str(), layout.state.c_str(),
                (layout.package / "module-installer").c_str());
    return 0;
  }
  if (g_records > 0) {
    std::cerr << "a package of records has no floor: time it against another with --pair\n";
    return 2;
  }
  std::vector<double> installer_times, floor_times;
  long peak = 0;
  // Each pair of runs gets its two courses laid out first and is then timed back to back, the
  // order changing from pair to pair: the machine's speed changes from one second to the next,
  // and two runs a moment apart most often meet it in the same state. The ratio is the median
  // of the pairs' ratios.
  std::vector<double> ratios;
  for (int run = 0; run < runs; ++run) {
    const Layout mine = MakeLayout(work / "installer", pages);
    const Layout floor = MakeLayout(work / "floor", pages);
    fs::copy_file(installer, mine.package / "module-installer", fs::copy_options::overwrite_existing);
    const auto [installer_run, floor_run] =
        BackToBack(run, [&] { return RunInstaller(mine); }, [&] { return RunFloor(floor); });
    installer_times.push_back(installer_run.seconds);
    floor_times.push_back(floor_run.seconds);
    ratios.push_back(installer_run.seconds / floor_run.seconds);
    peak = std::max(peak, installer_run.peak_kib);
    if (Fingerprint(mine.content) != Fingerprint(floor.content)) {
      std::cerr << "the installer and the floor left different courses\n";
      return 1;
    }
  }
  fs::remove_all(work);
  std::printf("pages %d  proceeding %d  runs %d  installer %.1f ms  floor %.1f ms  ratio %.2f  peak memory %.1f MB\n",
              pages, g_proceeding, runs, Median(installer_times) * 1000, Median(floor_times) * 1000, Median(ratios),
              peak / 1024.0);
  return 0;
}
