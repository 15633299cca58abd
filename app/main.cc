// Rostrix: turns a comma-separated member list into a list membership file.
#include "app/driver.h"
#include "platform/platform.h"
#include "textio/io_check.h"

int main(int argc, char** argv) {
  platform::StartProcess(argc, argv);
  InstallOutOfMemoryHandler();
  RunProgram();
}
