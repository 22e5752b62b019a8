#include "app/app_startup.h"

int main(int argc, char** argv) { return tr527::RunApplication(argc, argv); }
