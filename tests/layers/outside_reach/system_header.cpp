// A program that calls the system itself.
#include <sched.h>

#include "display/screen.h"

int give_way() { return sched_yield(); }
