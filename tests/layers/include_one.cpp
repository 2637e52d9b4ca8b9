// Includes the one header HEADER names: a target that compiles this file
// with a layer's usage requirements shows whether that header is in the
// layer's reach (tests/layers/CMakeLists.txt).
#include HEADER

int layer_check_unit() { return 0; }
