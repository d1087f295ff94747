// The demo as a program of its own: in an SDL window of the frame's size, or headless.
#include "tests/appframe/demo_app.h"

demo::CDemoApp theApp;
