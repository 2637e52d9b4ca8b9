// A program's own header that includes a system header.
#pragma once

#include <unistd.h>
