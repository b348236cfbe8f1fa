#include "recorder/core/startup.h"

int main(int argc, char** argv) { return recorder::runRecorder(argc, argv); }
