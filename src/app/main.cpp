#include <iostream>
#include <string_view>

#include "app/app_startup.h"
#include "link/list_hid.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--list-hid") {
    return tr527::link::ListHidCommand(std::cout);
  }
  return tr527::RunApplication(argc, argv);
}
