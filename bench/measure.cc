// Runs one program and prints its wall, user and system seconds, peak RSS
// and exit status:  "WALL USER SYS MAXRSS_KIB STATUS".
//
//   rostrix_measure PROGRAM [ARGS...]
//
// The program's standard input and output are /dev/null. Linux counts the
// memory the process held before exec into its peak RSS, so a launcher as big
// as Python would hide small figures: this one is linked statically and holds
// well under 1 MiB.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: rostrix_measure PROGRAM [ARGS...]\n");
    return 2;
  }
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  if (pid < 0) {
    std::perror("rostrix_measure: fork");
    return 1;
  }
  int status = 0;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) {
    std::perror("rostrix_measure: wait4");
    return 1;
  }
  double wall = Now() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %.6f %.6f %ld %d\n", wall, Seconds(usage.ru_utime),
              Seconds(usage.ru_stime), usage.ru_maxrss, code);
  return 0;
}
