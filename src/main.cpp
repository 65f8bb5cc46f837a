// Jubilot: turns a list of dates into mails for CrossPoint.
#include "run/run.h"

int main(int argc, char** argv) { return jubilot::runProgram(argc, argv); }
