/*
 * Passes the command line on to app_main, which does the work.
 */
#include "main/app_main.h"

int main(int argc, char** argv) {
  quillett::main::app_main(argc, argv);
}
