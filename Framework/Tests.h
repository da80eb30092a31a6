#pragma once

#include "Utilities.h"

// Self-tests of the containers and the reporting functions; nothing in the
// program calls them, they exist to be run by hand or by a test.
void runTests();
void stringTests();
yqResult resTest1();
yqResult resTest2();
yqResult resTest3();
yqResult resTest4();
yqResult resTest5();
void argCountTest();
void buildTypeTest();
void dynamicArrayTest();
