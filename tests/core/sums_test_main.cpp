// The sums' tests run the deepest recursion, so they secure the stack first,
// like the program.
#include <gtest/gtest.h>

#include "core/stack_reserve.h"

int main(int argc, char** argv) {
    trelisca::SecureMainThreadStack();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
