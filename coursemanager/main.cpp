// The Course Manager program.
#include "coursemanager/harblin.h"

harblin::CHarblinApp theApp;
