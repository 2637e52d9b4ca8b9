// A core source that includes the numbers (an arrow the document below
// does not state) and a header that no layer holds.
#include "display/gone.h"
#include "display/numbers/ext.h"
