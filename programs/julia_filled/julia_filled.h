// One of eight preset filled Julia sets of z -> z^2 + c, chosen by a typed
// number, in one colour on black.
#pragma once

namespace julia_filled {
void run();
}
