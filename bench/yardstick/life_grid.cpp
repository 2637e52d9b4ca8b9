// The life automaton, plainly: the generations drawn cell by cell as
// defined. The counter's text is not drawn (the check leaves out the top
// text row).
#include "plain.h"

using plain::ext;

namespace {

// Seeds a grid at random, waits for a key, then runs up to 999 generations until a key is pressed.
// Each generation reads CUR and writes NEXT, drawing births and deaths as it finds them, then
// copies NEXT back. The outermost rows and columns are never written with life, so neighbour sums
// at the edge stay inside the arrays.
constexpr int NX = 120, NY = 90;
std::int16_t CUR[NX + 1][NY + 1], NEXT[NX + 1][NY + 1];

void cell(const plain::World& world, int i, int j, int colour) {
  world.fill(i * 4 - 1, j * 4 - 1, i * 4 + 1, j * 4 + 1, colour);
}

}  // namespace

int main(int argc, char** argv) {
  plain::start(argc, argv);
  float seed = 11;
  std::uint32_t state;
  // The generator starts from the bit pattern of 11.0f, not from the integer 11, and takes one
  // draw per cell in a fixed order.
  std::memcpy(&state, &seed, sizeof state);
  const float Q = static_cast<float>(ext{20} / 100);
  const plain::World world(NX * 2 - 320, NY * 2 - 240, NX * 2 + 319, NY * 2 + 239);
  world.box(-4, -3, NX * 4 + 4, NY * 4 + 3, 9);
  for (int i = 1; i <= NX - 1; ++i) {
    for (int j = 1; j <= NY - 1; ++j) {
      state = state * 134775813u + 1;
      const float R = static_cast<float>(ext(state >> 1) / 2147483648.0L);
      if (Q > R) {
        CUR[i][j] = 1;
        cell(world, i, j, 10);
      }
    }
  }
  if (!plain::wait_key()) return plain::finish();
  for (int G = 1; G < 1000 && plain::poll_key().empty(); ++G) {
    for (int i = 1; i <= NX - 1; ++i) {
      for (int j = 1; j <= NY - 1; ++j) {
        const int a = CUR[i][j];
        NEXT[i][j] = a;
        const int s = CUR[i][j - 1] + CUR[i - 1][j - 1] + CUR[i + 1][j - 1] + CUR[i + 1][j] + CUR[i - 1][j] +
                      CUR[i][j + 1] + CUR[i - 1][j + 1] + CUR[i + 1][j + 1];
        if (a == 1 && (s > 3 || s < 2)) {
          cell(world, i, j, 0);
          NEXT[i][j] = 0;
        } else if (a == 0 && s == 3) {
          cell(world, i, j, 10);
          NEXT[i][j] = 1;
        }
      }
    }
    // Copying waits until every cell is counted; otherwise later sums would mix two generations.
    for (int i = 1; i <= NX - 1; ++i) {
      for (int j = 1; j <= NY - 1; ++j) {
        CUR[i][j] = NEXT[i][j];
        if (CUR[i][j] == 1) cell(world, i, j, 10);
      }
    }
  }
  plain::wait_key();
  return plain::finish();
}
