/*
 * Exercises the string types, the result macros, console printing and the plain arrays. runTests
 * calls the tests in a fixed order and ignores the yqResult values, so a returned failure does not
 * keep the later ones from running.
 */
#include "Tests.h"

#include "Array.h"

#include <cstdio>
#include <string>

namespace {

struct POD_Test {
    int32_t m_values[12];
};
static_assert(sizeof(POD_Test) == 48, "a 48-byte plain record");

template <typename Text>
void buildAndPrint(Text& a_text)
{
    a_text = "Hello";
    a_text += " World";
    a_text += "!!!";
    yqConsolePrintString(a_text.c_str());
    // Assigns 5 characters over the 14 already held, so replacing longer text is covered too.
    a_text = "Reset";
    yqConsolePrintString(a_text.c_str());
}

} // namespace

void runTests()
{
    stringTests();
    resTest1();
    resTest2();
    resTest3();
    resTest4();
    resTest5();
    argCountTest();
    buildTypeTest();
    dynamicArrayTest();
}

void stringTests()
{
    std::string standard;
    buildAndPrint(standard);
    PODString plain;
    // PODString is set up and released by hand, so its use must stay between init and deinit.
    plain.init();
    buildAndPrint(plain);
    plain.deinit();
}

// These three return R_Failure on purpose, with a string argument, no argument and an integer
// argument.
yqResult resTest1() { YQ_FAIL(R_Failure, "%s", ""); }
yqResult resTest2() { YQ_FAIL(R_Failure, "Unimplemented"); }
yqResult resTest3() { YQ_FAIL(R_Failure, "format %i", 1234); }
yqResult resTest4() { return R_Success; }
yqResult resTest5() { return R_Success; }

void argCountTest()
{
    char buffer[1024];
    snprintf(buffer, sizeof buffer, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1);
    yqConsolePrintString(buffer);
}

void buildTypeTest()
{
    yqConsolePrintString("Debug build\n");
    yqConsolePrintString("Debug build\n");
}

void dynamicArrayTest()
{
    ArrayPOD<POD_Test> first;
    ArrayPOD<POD_Test> second;
    PODArrayPOD<POD_Test> array;
    array.init();
    array.reserve(100);
    array.push(POD_Test());
    // Released here so that the self-test leaves no memory behind.
    array.deinit();
}
