// Built only by the test that expects it not to build: the program's code is
// given the class library's core, and no toolkit header.
#include <QWidget>

#include "Unit1.h"
