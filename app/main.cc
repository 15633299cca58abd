// Rostrix: turns a comma-separated member list into a list membership file.
#include "app/driver.h"
#include "platform/platform.h"
#include "textio/io_check.h"

int main(int argc, char** argv) {
  // First: starting the process allocates already.
  InstallOutOfMemoryHandler();
  platform::StartProcess(argc, argv);
  RunProgram();
}
