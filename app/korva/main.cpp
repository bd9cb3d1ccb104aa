// korva: the engine on the command line.
#include <iostream>

#include "app/korva/cli.h"

int main(int argc, char** argv) { return korva::cli::run(argc, argv, std::cin, std::cout, std::cerr); }
