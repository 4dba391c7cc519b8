/*
 * Runs the program's tests with SetupFailures listening, so failed shared setups fail.
 */
#include "TestMain/SetupFailures.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new navorel::testing::SetupFailures);
    return RUN_ALL_TESTS();
}
