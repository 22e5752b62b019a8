/*
 * Turns the command line into a single action and carries it out. A parse error prints the message
 * and usage and exits with 2. Help, version, the HID listing and the supported-device probe are
 * answered here without opening a window. Only the run action reaches RunApplication, which also
 * receives the raw argc and argv.
 */
#include <QString>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/app_startup.h"
#include "app/command_line.h"
#include "devices/device_catalogue.h"
#include "link/hid_interfaces.h"
#include "link/list_hid.h"

namespace {

// Exit code 0 when a node of the catalogue's products is present (the run script starts
// the simulator otherwise).
int HasSupportedDevice() {
  std::vector<tr527::link::HidInterfaceInfo> nodes;
  // If the interface listing fails, the probe reports that no device is present.
  if (!tr527::link::ListHidInterfaces(nodes, nullptr)) return 1;
  for (const auto& node : nodes) {
    // Each node is compared with every catalogue row, and the first node whose vendor and product
    // ids match ends the search.
    for (const auto& row : tr527::DeviceCatalogue())
      if (node.vendorId == row.vendorId && node.productId == row.productId) return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // Each argument is converted with the local 8-bit codec before parsing.
  const tr527::CommandLine cl = tr527::ParseCommandLine(args);
  using Action = tr527::CommandLine::Action;
  switch (cl.action) {
    case Action::kError:
      std::fprintf(stderr, "tr527: %s\n%s\n", qPrintable(cl.error), qPrintable(tr527::UsageLine()));
      return 2;
    case Action::kHelp:
      std::fputs(qPrintable(tr527::HelpText()), stdout);
      return 0;
    case Action::kVersion:
      std::printf("tr527 %s\n", TR527_VERSION);
      return 0;
    case Action::kListHid:
      return tr527::link::ListHidCommand(std::cout);
    case Action::kHasSupportedDevice:
      return HasSupportedDevice();
    case Action::kRun:
      break;
  }
  return tr527::RunApplication(argc, argv, cl);
}
