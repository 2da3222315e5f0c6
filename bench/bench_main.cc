// Times the installer on a large course against the floor: a small program that renames each
// moved page once, straight to its final name, and copies the new pages in. Both run
// alternately on the same fresh course; the figures are medians of wall time.
//
//   installer_bench INSTALLER PAGES [RUNS] [WORK_FOLDER] [PROCEEDING] [RECORDS]
//
// The course has PAGES pages in modules of 50 (bodies of about 4 KB, with companions); the
// package holds 100 new pages that go after module 2. With PROCEEDING, the record's search for
// the preceding module starts there: from 9999 it finds the course's last module.
// With RECORDS, the package holds that many one-page modules, one record each, all after module
// 2, and only the installer is timed (there is no floor for it); with more than one, runs of a
// package of one such record alternate with them, and the ratio of the two is printed.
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

Timing RunInstaller(const std::string& installer, const Layout& layout) {
  fs::copy_file(installer, layout.package / "module-installer", fs::copy_options::overwrite_existing);
  ::sync();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("XDG_CONFIG_HOME", layout.config.c_str(), 1);
    ::setenv("XDG_STATE_HOME", layout.state.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    const std::string exe = (layout.package / "module-installer").string();
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "the installer failed\n";
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

// The floor: every moved page renamed once, from the last down, then the new pages copied. The
// new module goes after the nearest module at or below the one the record names.
Timing RunFloor(const Layout& layout) {
  ::sync();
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

}  // namespace

int main(int argc, char** argv) {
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
  std::vector<double> installer_times, floor_times;
  long peak = 0;
  if (g_records > 0) {
    // With more than one record, runs of one record alternate with them, so that both meet
    // the machine in the same state.
    const int records = g_records;
    std::vector<double> single_times;
    for (int run = 0; run < runs; ++run) {
      if (records > 1) {
        g_records = 1;
        Layout one = MakeLayout(work, pages);
        single_times.push_back(RunInstaller(installer, one).seconds);
        g_records = records;
      }
      Layout layout = MakeLayout(work, pages);
      const Timing timed = RunInstaller(installer, layout);
      installer_times.push_back(timed.seconds);
      peak = std::max(peak, timed.peak_kib);
    }
    fs::remove_all(work);
    std::printf("pages %d  records %d  runs %d  installer %.1f ms  peak memory %.1f MB", pages, records, runs,
                Median(installer_times) * 1000, peak / 1024.0);
    if (records > 1) {
      std::printf("  one record %.1f ms  per one record %.2f", Median(single_times) * 1000,
                  Median(installer_times) / Median(single_times));
    }
    std::printf("\n");
    return 0;
  }
  for (int run = 0; run < runs; ++run) {
    Layout layout = MakeLayout(work, pages);
    const Timing timed = RunInstaller(installer, layout);
    installer_times.push_back(timed.seconds);
    peak = std::max(peak, timed.peak_kib);
    const auto installed = Fingerprint(layout.content);

    layout = MakeLayout(work, pages);
    floor_times.push_back(RunFloor(layout).seconds);
    if (Fingerprint(layout.content) != installed) {
      std::cerr << "the installer and the floor left different courses\n";
      return 1;
    }
  }
  fs::remove_all(work);
  const double mine = Median(installer_times), floor = Median(floor_times);
  std::printf("pages %d  proceeding %d  runs %d  installer %.1f ms  floor %.1f ms  ratio %.2f  peak memory %.1f MB\n",
              pages, g_proceeding, runs, mine * 1000, floor * 1000, mine / floor, peak / 1024.0);
  return 0;
}
